// The interface resources of the notification-settings, terms and about pages. The pages show
// under an opaque navigation bar, so their views start at its lower edge.
#include "members/info_pages/info_pages_layouts.h"

#include "core/util/hex_color.h"
#include "members/info_pages/about_page_view_controller.h"
#include "members/info_pages/notification_view_controller.h"
#include "members/info_pages/terms_of_conditions_view_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"

namespace tk {

using namespace fm::ui;
using namespace fm::ui::layout;

namespace {

// Colour of the page headings, as a hex string read by colorWithHexString.
constexpr const char* kHeadingHex = "0c4655";
// Colour of the body text on the notifications and terms pages.
constexpr const char* kBodyHex = "4a4a4a";

constexpr const char* kNotificationsHeading = "Ce notificări primești";
// Shown in a label set to unlimited lines, so each "\n" starts a new line and long lines wrap
// within its 280-point width.
constexpr const char* kNotificationsText =
    "Primești o notificare atunci când un alt membru:\n"
    "• comentează la o locație;\n"
    "• dă like unei locații;\n"
    "• adaugă o locație nouă;\n"
    "• schimbă fotografiile sau filmele unei locații.\n"
    "\n"
    "Notificările te așteaptă în meniul contului, la rândul „Notificări”. "
    "Lista se actualizează de fiecare dată când o deschizi sau când o tragi în jos, "
    "iar o atingere pe o notificare deschide locația despre care este vorba.";

// Shown in a read-only text view rather than a label, with paragraphs separated by blank lines.
constexpr const char* kTermsText =
    "Termenii de folosire a aplicației Trelvik\n"
    "\n"
    "1. Ce este Trelvik. Trelvik este o hartă a locurilor de pescuit din România, completată de "
    "membrii comunității. Locațiile, fotografiile, filmele și comentariile sunt adăugate de membri "
    "și nu sunt verificate înainte de publicare.\n"
    "\n"
    "2. Contul tău. Îți faci contul cu o adresă de e-mail sau cu contul de Facebook. Tu păstrezi "
    "parola în siguranță și răspunzi de tot ce se publică din contul tău.\n"
    "\n"
    "3. Ce publici. Publică doar fotografii și filme care îți aparțin sau pe care ai dreptul să le "
    "folosești. Nu publica date personale ale altor oameni, conținut jignitor sau reclame. "
    "Conținutul care încalcă aceste reguli poate fi șters.\n"
    "\n"
    "4. Pescuit responsabil. Respectă legea pescuitului, perioadele de prohibiție și regulile "
    "fiecărei ape. Faptul că un loc apare pe hartă nu înseamnă că acolo pescuitul este permis.\n"
    "\n"
    "5. Siguranța ta. Verifică singur drumul, accesul și vremea înainte de a pleca la apă. "
    "Informațiile despre locații pot fi incomplete sau depășite.\n"
    "\n"
    "6. Datele tale. Păstrăm datele contului pentru a-ți arăta profilul, activitatea și "
    "notificările. Poți cere oricând ștergerea contului.\n"
    "\n"
    "7. Schimbări. Termenii se pot schimba; varianta în vigoare se află mereu în aplicație.";

// Shown centred in white over the about page's dark background, under the logo.
constexpr const char* kAboutText =
    "Trelvik este harta pescarilor din România: locuri de pescuit, magazine, ghizi, cherhanale, "
    "pensiuni și multe altele, cu fotografiile, filmele și comentariile celor care au fost acolo.\n"
    "\n"
    "Adaugi o locație nouă aruncând telefonul ca pe o lansetă sau ținând degetul pe hartă, "
    "urmărești ce fac ceilalți membri și afli din notificări când cineva a fost activ la o locație.\n"
    "\n"
    "Fir întins!";

// Heading label used on the notifications page: bold Arial 17 in the heading colour.
Element<Label> heading(Rect frame, const char* text) {
  return view<Label>(frame).text(text).font(Font("Arial-BoldMT", 17)).textColor(colorWithHexString(kHeadingHex));
}

// The capture holds only a pointer to one of the string literals above, which live for the whole
// program, so the deferred set step always finds its text. The text view is made non-editable and
// transparent so the parent's white shows through.
Element<TextView> readOnlyText(Rect frame, const char* text) {
  return view<TextView>(frame).set([text](TextView& t) {
    t.setText(text);
    t.setEditable(false);
    t.setFont(Font("Arial", 14));
    t.setTextColor(colorWithHexString(kBodyHex));
    t.setBackgroundColor(colors::clear());
  });
}

}  // namespace

// Each resource name matches its page's kind() and the default nib name of its initWithNibName,
// and each page's constructor calls this function, so the resources exist before the first page of
// any of the three loads.
void declareInfoPagesLayouts() {
  declareOnce("TKNotificationViewController", [] {
    // The root is 320 wide, so a 20-point inset on each side leaves the 280-point heading and
    // body.
    return items(view<View>({0, 0, 320, 504}).background(colors::white()).children(
        heading({20, 20, 280, 24}, kNotificationsHeading),
        view<Label>({20, 54, 280, 200}).text(kNotificationsText).font(Font("Arial", 14))
            .textColor(colorWithHexString(kBodyHex)).set([](Label& l) { l.setNumberOfLines(0); })));
  });

  // The terms text view is inset 10 points on every side: 10 + 300 + 10 = 320 wide and 10 + 480 +
  // 10 = 500 of the 504 high. TKTermsOfConditionsViewController::viewDidLoad later shortens it on
  // screens that are not 568 high.
  declareOnce("TKTermsOfConditionsViewController", [] {
    using Owner = TKTermsOfConditionsViewController;
    // The outlet fills the page's weak textView_, so the view hierarchy, not the page, keeps the
    // text view alive.
    return items(view<View>({0, 0, 320, 504}).background(colors::white()).children(
        readOnlyText({10, 10, 300, 480}, kTermsText).outlet(&Owner::textView_)));
  });

  // The page arranges these from the top to fit the screen it is on (TKAboutPageViewController
  // layoutPage); what does not fit scrolls.
  declareOnce("TKAboutPageViewController", [] {
    using Owner = TKAboutPageViewController;
    // Starting frames are centred in 320 points: the logo at (320 - 100) / 2 = 110, the text from
    // 20 to 300, and the button from 40 to 280.
    return items(view<ScrollView>({0, 0, 320, 504}).background(colorWithHexString("042e37")).children(
        view<ImageView>({110, 16, 100, 100}).image("trelvikBigLogo.png").contentMode(ContentMode::ScaleAspectFit)
            .outlet(&Owner::logoView),
        view<Label>({20, 130, 280, 250}).text(kAboutText).font(Font("Arial", 15)).textColor(colors::white())
            .set([](Label& l) {
              // Zero lines lets the label wrap the about text over as many lines as it needs.
              l.setNumberOfLines(0);
              l.setTextAlignment(TextAlignment::Center);
            })
            .outlet(&Owner::aboutText),
        view<Button>({40, 400, 240, 44}).title("Înapoi la autentificare").background(colorWithHexString("38b7ae"))
            .set([](Button& b) { b.setTitleColor(colors::white()); })
            .outlet(&Owner::backToLoginVC).action(&Owner::loadLoginPageVC)));
  });
}

}  // namespace tk
