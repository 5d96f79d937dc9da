#!/usr/bin/env python3
"""Writes the seed data of the reference server into resources/seed/.

The same folder feeds the server's database on its first start and the build step that makes
the application's prepopulated store, so both start from the same places and members.

Run once after changing the tables below; the output is kept in the repository:
    python3 server/seedgen/generate_seed.py [--out resources/seed]

Everything is deterministic (fixed random seed), so a rerun gives the same files.
"""

import argparse
import hashlib
import json
import os
import random
import sys

sys.dont_write_bytecode = True  # keep the source folder free of caches

from places_data import (DISTRICTS, FISHING_WATERS, FLY_WATERS, TOWNS, BUSINESSES,
                         FINDER_ONLY, COMMENTS, MEMBERS)

# Photos and profile pictures are served by the reference server; the prepopulated store keeps
# these addresses as they are, so the server is expected on this origin when the application
# runs with the shipped store. The server itself rewrites the origin to wherever it listens.
SEED_ORIGIN = "http://127.0.0.1:8080"
# Videos stand on the same server: its stand-in of the video service serves their thumbnails
# ("/vi/<id>/1.jpg") and the player script ("/player_api").
VIDEO_PREFIX = SEED_ORIGIN + "/v/"

# Registration and change day of everything seeded: before the application's first-run update
# dates, so a fresh install does not download again what its store already holds.
SEED_DAY = "20140415"
SEED_EPOCH = 1397520000  # 2014-04-15 00:00 UTC

DEMO_PASSWORD = "undita2014"
PBKDF2_ITERATIONS = 50000

# Finder rows: (type name as the application compares it, pin number, server type id,
# add-place index or None for the types that cannot be added from the application).
TYPES = [
    ("Locuri de pescuit", 1, 2, 0),
    ("Magazine de pescuit", 17, 3, 1),
    ("Ghizi pentru pescari", 7, 4, 2),
    ("Acostare barci", 10, 5, 3),
    ("Lansare barci", 22, 8, 4),
    ("Restaurante", 18, 9, 5),
    ("Pescuit la musca", 3, 10, 6),
    ("Salvati Dunarea si Delta", 25, 24, None),
    ("Statii de alimentare barci", 12, 12, 7),
    ("Inchiriere barci", 13, 13, 8),
    ("Evenimente", 16, 14, 9),
    ("Hoteluri si pensiuni", 21, 17, 10),
    ("Distribuitori barci si motoare", 11, 18, 11),
    ("Cherhanale / Peste proaspat", 19, 19, 12),
    ("Recorduri personale", 20, 25, None),
    ("Cluburi si asociatii", 4, 21, 13),
    ("Partide pescuit", 23, 26, None),
    ("Locurile braconierilor", 24, 23, 14),
]
TYPE_BY_ID = {t[2]: t for t in TYPES}

# Option lists of the form fields (comma-separated, as the application splits them).
OPTIONS = {
    "pesti": "Crap,Caras,Știucă,Șalău,Biban,Somn,Plătică,Clean,Mreană,Avat,Lin,Roșioară,Babușcă,Sânger,Cosaș",
    "momeli": "Porumb,Viermuși,Râme,Boilies,Pelete,Mămăligă,Năluci,Pește viu,Muște artificiale,Pâine",
    "apa": "Lac natural,Lac de acumulare,Baltă,Râu,Canal,Fluviu,Mare",
    "regim": "Prinde și eliberează,Prinde și păstrează,Mixt",
    "drum": "Asfaltat,Pietruit,De pământ,Doar pe jos,Doar cu barca",
    "facilitati_loc": "Parcare,Toaletă,Cazare,Foișor,Loc de grătar,Magazin,Pontoane,Pază",
    "momeala_vie": "Viermuși,Râme,Pește viu,Lipitori,Nu are",
    "drum_lansare": "Asfaltat,Pietruit,De pământ",
    "da_nu": "Da,Nu",
    "panta": "Beton,Pietriș,Nisip,Pământ",
    "parcare": "Gratuită,Cu plată,Nu are",
    "specialitati": "Ciorbă de pește,Saramură,Borș pescăresc,Plachie,Pește la grătar,Salată de icre,Chiftele de pește",
    "detalii_restaurant": "Terasă,Vedere la apă,Loc de joacă,Acceptă carduri,Rezervări",
    "pesti_musca": "Păstrăv indigen,Păstrăv curcubeu,Lipan,Clean,Mreană,Scobar,Lostriță",
    "apa_musca": "Pârâu de munte,Râu de munte,Lac de munte",
    "combustibil": "Benzină,Motorină,Amestec în doi timpi,Ulei de motor",
    "stele": "1,2,3,4,5",
    "internet": "Wi-Fi gratuit,Wi-Fi cu plată,Cablu,Nu are",
    "pentru_pescari": "Cameră frigorifică,Bărci de închiriat,Ponton propriu,Ghid,Curățat pește",
    "alte_servicii": "Restaurant,Piscină,Saună,Transfer,Spălătorie",
    "facilitati_hotel": "Parcare,Aer condiționat,TV,Mic dejun,Animale acceptate",
    "oferta": "Bărci,Motoare,Remorci,Piese de schimb,Service",
    "braconaj": "Plase,Curent electric,Pescuit în prohibiție,Capcane,Ostii,Explozibil",
}

# The form fields of every addable type: server type id -> [(field number, label, option list
# key or None)]. Labels are the keys of a place's "informatii_specifice".
COUNTY = "__county__"
TYPE_FIELDS = {
    2: [(9, "Judet", COUNTY), (10, "Localitate", None), (11, "Pesti", "pesti"),
        (183, "Momeli recomandate", "momeli"), (37, "Apa", "apa"), (38, "Regim de pescuit", "regim"),
        (8, "Taxa", None), (31, "Drum de acces", "drum"), (12, "Facilitati oferite", "facilitati_loc"),
        (13, "Contact", None), (14, "Telefon", None), (157, "Email", None), (69, "Website", None)],
    3: [(16, "Judet", COUNTY), (39, "Localitate", None), (40, "Adresa", None), (41, "Program", None),
        (55, "Momeala vie", "momeala_vie"), (47, "Telefon", None), (43, "E-mail", None),
        (42, "Web", None)],
    4: [(19, "Judet", COUNTY), (35, "Localitate", None), (44, "Zona acoperita", None),
        (132, "Telefon", None), (92, "E-mail", None), (159, "Web", None)],
    5: [(21, "Judet", COUNTY), (22, "Localitate", None), (158, "Adresa", None), (45, "Telefon", None),
        (24, "E-mail", None), (23, "Web", None)],
    8: [(53, "Judet", COUNTY), (52, "Localitate", None), (161, "Adresa", None),
        (54, "Drum de acces", "drum_lansare"), (48, "Taxa", "da_nu"), (49, "Panta", "panta"),
        (50, "Telefon", None), (160, "E-mail", None), (51, "Web", None)],
    9: [(57, "Judet", COUNTY), (58, "Localitate", None), (59, "Adresa", None), (60, "Program", None),
        (65, "Parcare", "parcare"), (64, "Specialitati din peste", "specialitati"),
        (107, "Detalii", "detalii_restaurant"), (63, "Telefon", None), (62, "E-mail", None),
        (61, "Web", None)],
    # Field 72 carries the access road and 162 the licence; the access-road picker reads its
    # rows from field 54, listed last so that it wins over 162, which has no options.
    10: [(67, "Judet", COUNTY), (68, "Localitate", None), (71, "Peste", "pesti_musca"),
         (184, "Muste recomandate", None), (150, "Apa", "apa_musca"), (72, "Drum de acces", None),
         (162, "Permis necesar", None), (54, "Drum de acces", "drum_lansare")],
    12: [(82, "Judet", COUNTY), (83, "Localitate", None), (84, "Combustibil", "combustibil"),
         (87, "Telefon", None), (86, "E-mail", None), (85, "Web", None)],
    13: [(90, "Judet", COUNTY), (91, "Localitate", None), (163, "Adresa", None),
         (97, "Inchiriere", None), (95, "Telefon", None), (96, "E-mail", None), (94, "Web", None)],
    14: [(99, "Judet", COUNTY), (100, "Localitate", None), (106, "Program", None),
         (105, "Organizator", None), (104, "Telefon", None), (103, "E-mail", None)],
    17: [(113, "Judet", COUNTY), (114, "Localitate", None), (110, "Tip cazare", None),
         (112, "Nr. stele", "stele"), (115, "Adresa", None), (130, "Internet", "internet"),
         (118, "Pentru pescari", "pentru_pescari"), (129, "Alte servicii", "alte_servicii"),
         (116, "Facilitati", "facilitati_hotel"), (156, "Telefon", None), (164, "E-mail", None),
         (165, "Web", None)],
    18: [(120, "Judet", COUNTY), (121, "Localitate", None), (122, "Adresa", None),
         (131, "Oferta", "oferta"), (123, "Program", None), (126, "Telefon", None),
         (125, "E-mail", None), (124, "Web", None)],
    19: [(127, "Judet", COUNTY), (128, "Localitate", None), (133, "Adresa", None),
         (136, "Restaurant cu peste proaspat", "da_nu"), (134, "Telefon", None),
         (166, "E-mail", None), (135, "Web", None)],
    21: [(151, "Judet", COUNTY), (167, "Localitate", None), (152, "Adresa", None),
         (155, "Telefon", None), (154, "E-mail", None), (153, "Web", None)],
    # The poaching form sends its check boxes under 152 and the locality under 167; the titles of
    # the check boxes come from field 182.
    23: [(151, "Judet", COUNTY), (152, "Tip braconaj", None), (167, "Localitate", None),
         (182, "Tip braconaj", "braconaj")],
}


def options_list(key):
    return OPTIONS[key].split(",")


def phone(rng):
    return "07%02d %03d %03d" % (rng.randint(20, 99), rng.randint(0, 999), rng.randint(0, 999))


def slug(text):
    table = str.maketrans("ăâîșşțţĂÂÎȘŞȚŢ", "aaissttAAISSTT")
    out = []
    for ch in text.translate(table).lower():
        out.append(ch if ch.isalnum() else "-")
    return "-".join(filter(None, "".join(out).split("-")))


def pick(rng, key, low=1, high=3):
    items = options_list(key)
    return ", ".join(rng.sample(items, rng.randint(low, min(high, len(items)))))


def video_id(rng):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"
    return "".join(rng.choice(alphabet) for _ in range(11))


def specific_values(rng, type_id, name, county, town):
    """Type-specific values under their labels, as a place of that type carries them."""
    web = "www.%s.ro" % slug(name)[:28]
    mail = "contact@%s.ro" % slug(name)[:20]
    v = {"Judet": county, "Localitate": town}
    if type_id == 2:
        v.update({"Pesti": pick(rng, "pesti", 2, 5), "Momeli recomandate": pick(rng, "momeli", 2, 4),
                  "Apa": rng.choice(options_list("apa")), "Regim de pescuit": rng.choice(options_list("regim")),
                  "Taxa": rng.choice(["Gratuit", "20 lei / zi", "30 lei / zi", "50 lei / zi", "Permis AJVPS"]),
                  "Drum de acces": rng.choice(options_list("drum")),
                  "Facilitati oferite": pick(rng, "facilitati_loc", 1, 3)})
        if rng.random() < 0.5:
            v.update({"Contact": "Administrator: " + rng.choice(["dl. Vasile", "dna. Maria", "dl. Gheorghe", "dl. Nicu"]),
                      "Telefon": phone(rng)})
        if rng.random() < 0.25:
            v.update({"Email": mail, "Website": web})
    elif type_id == 3:
        v.update({"Adresa": "Str. %s nr. %d" % (rng.choice(["Pescarilor", "Lacului", "Morii", "Republicii", "Unirii"]), rng.randint(1, 120)),
                  "Program": rng.choice(["L-V 9-18, S 8-14", "Zilnic 7-20", "L-S 8-17"]),
                  "Momeala vie": rng.choice(options_list("momeala_vie")), "Telefon": phone(rng),
                  "E-mail": mail, "Web": web})
    elif type_id == 4:
        v.update({"Zona acoperita": rng.choice(["Delta Dunării", "Lacurile din jurul Bucureștiului", "Dunărea între Calafat și Giurgiu", "Lacurile de acumulare de pe Argeș", "Râurile de munte din Carpații Orientali"]),
                  "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 5:
        v.update({"Adresa": "Faleza, ponton %d" % rng.randint(1, 12), "Telefon": phone(rng), "E-mail": mail})
    elif type_id == 8:
        v.update({"Adresa": "Malul %s" % rng.choice(["stâng", "drept"]), "Drum de acces": rng.choice(options_list("drum_lansare")),
                  "Taxa": rng.choice(options_list("da_nu")), "Panta": rng.choice(options_list("panta")), "Telefon": phone(rng)})
    elif type_id == 9:
        v.update({"Adresa": "Str. %s nr. %d" % (rng.choice(["Portului", "Dunării", "Pescarilor", "Principală"]), rng.randint(1, 90)),
                  "Program": rng.choice(["Zilnic 11-23", "Zilnic 10-22", "Mar-Dum 12-24"]),
                  "Parcare": rng.choice(options_list("parcare")), "Specialitati din peste": pick(rng, "specialitati", 2, 4),
                  "Detalii": pick(rng, "detalii_restaurant", 1, 3), "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 10:
        v.update({"Peste": pick(rng, "pesti_musca", 1, 3), "Muste recomandate": rng.choice(["Nimfe cu cap de tungsten, Sedge", "Muște uscate Adams, Mayfly", "Streamere și nimfe grele", "Furnici și lăcuste vara"]),
                  "Apa": rng.choice(options_list("apa_musca")), "Drum de acces": rng.choice(options_list("drum_lansare")),
                  "Permis necesar": rng.choice(["Permis salmonide Romsilva", "Permis AJVPS pentru ape de munte", "Permis zilnic de la cantonul silvic"])})
    elif type_id == 12:
        v.update({"Combustibil": pick(rng, "combustibil", 1, 3), "Telefon": phone(rng), "E-mail": mail})
    elif type_id == 13:
        v.update({"Adresa": "Debarcaderul %s" % town, "Inchiriere": rng.choice(["Barcă cu vâsle 60 lei / zi", "Barcă cu motor 250 lei / zi", "Caiac 80 lei / zi, barcă 150 lei / zi"]),
                  "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 14:
        v.update({"Program": rng.choice(["12-14 septembrie", "3-5 octombrie", "23-25 mai", "7-9 iunie"]),
                  "Organizator": rng.choice(["AJVPS %s" % county, "Clubul Pescarilor Sportivi %s" % town, "Asociația Crap Carpatic"]),
                  "Telefon": phone(rng), "E-mail": mail})
    elif type_id == 17:
        v.update({"Tip cazare": rng.choice(["Hotel", "Pensiune", "Vilă", "Casă"]), "Nr. stele": rng.choice(options_list("stele")[1:]),
                  "Adresa": "Str. %s nr. %d" % (rng.choice(["Lacului", "Pădurii", "Principală", "Dunării"]), rng.randint(1, 200)),
                  "Internet": rng.choice(options_list("internet")), "Pentru pescari": pick(rng, "pentru_pescari", 1, 3),
                  "Alte servicii": pick(rng, "alte_servicii", 1, 2), "Facilitati": pick(rng, "facilitati_hotel", 2, 4),
                  "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 18:
        v.update({"Adresa": "Bd. %s nr. %d" % (rng.choice(["Independenței", "Industriilor", "Muncii"]), rng.randint(1, 150)),
                  "Oferta": pick(rng, "oferta", 2, 4), "Program": "L-V 9-17", "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 19:
        v.update({"Adresa": "Port pescăresc %s" % town, "Restaurant cu peste proaspat": rng.choice(options_list("da_nu")),
                  "Telefon": phone(rng)})
    elif type_id == 21:
        v.update({"Adresa": "Str. %s nr. %d" % (rng.choice(["Sportului", "Victoriei", "Mihai Viteazu"]), rng.randint(1, 60)),
                  "Telefon": phone(rng), "E-mail": mail, "Web": web})
    elif type_id == 23:
        v.update({"Tip braconaj": pick(rng, "braconaj", 1, 2)})
    elif type_id == 24:
        v.update({"Detalii": rng.choice(["Deșeuri de plastic aduse de viitură pe mal.", "Stuf incendiat pe o suprafață mare.", "Deversare de ape uzate din amonte.", "Canal colmatat, apa nu mai circulă."]),
                  "Cele mai frecvente trasaturi": rng.choice(["Pești morți la suprafață", "Apă tulbure cu miros neplăcut", "Gunoaie pe maluri", "Plase abandonate în stuf"])})
    elif type_id == 25:
        fish = rng.choice(["Crap", "Somn", "Știucă", "Șalău", "Amur", "Biban"])
        weight = {"Crap": (12, 28), "Somn": (20, 70), "Știucă": (6, 16), "Șalău": (4, 10), "Amur": (10, 25), "Biban": (1, 2)}[fish]
        v.update({"Peste": fish, "Greutate (kg)": "%.1f" % rng.uniform(*weight),
                  "Momeala utilizata": rng.choice(["Boilies de 20 mm", "Porumb fiert", "Pește viu", "Năluca rotativă", "Ciorchine de râme"]),
                  "Metoda utilizata": rng.choice(["Feeder", "Crap la fir", "Spinning", "Pluta", "Pescuit la clonc"]),
                  "Momentul zilei": rng.choice(["Dimineața devreme", "Amiaza", "Seara", "Noaptea"]),
                  "Vant": rng.choice(["Fără vânt", "Vânt slab din sud", "Vânt puternic din nord-est"]),
                  "Cer": rng.choice(["Senin", "Înnorat", "Ploaie măruntă"]),
                  "Povestea acestui record": rng.choice(["Lupta a durat peste 40 de minute, cu lanseta îndoită ca un arc.", "A mușcat în ultima oră, când strângeam deja bagajele.", "Am prins-o din barcă, lângă stuf, după trei zile fără nicio trăsătură."])})
    elif type_id == 26:
        v.update({"Capturi": pick(rng, "pesti", 2, 4), "Greutate totala capturi (kg)": "%d" % rng.randint(5, 60),
                  "Unelte utilizate": rng.choice(["Două lansete feeder", "Lansetă spinning și mulinetă 3000", "Trei lansete de crap"]),
                  "S-a nadit locul": rng.choice(["Da", "Nu"]), "Adancime apa": "%.1f m" % rng.uniform(1, 9),
                  "Pescuit din barca": rng.choice(["Da", "Nu"]), "Momeli recomandate": pick(rng, "momeli", 1, 3)})
    return v


DESCRIPTIONS = {
    "water": ["{name} este unul dintre locurile apreciate de pescarii din județul {county}. Malurile sunt accesibile, iar apa adăpostește o populație bogată de pești.",
              "Loc liniștit, bun pentru pescuit la feeder și la plută. Cele mai bune partide se fac primăvara și toamna, dimineața devreme.",
              "{name}, aproape de {town}: apă limpede, stuf pe margini și multe standuri amenajate. Respectați perioada de prohibiție!",
              "Zonă cu adâncimi variate și multe obstacole pe fund; recomandăm fir gros și răbdare. Peisajul merită drumul.",
              "Pescuitul la răpitori este excelent aici toamna. Ocoliți zonele cu vegetație deasă dacă pescuiți cu năluci."],
    "fly": ["Apă de munte rece și limpede, ideală pentru pescuitul la muscă. Respectați reglementările pentru salmonide.",
            "{name} oferă tronsoane frumoase cu repezișuri și bulboane, în apropiere de {town}."],
    "business": ["{name} se află în {town}, județul {county}. Pescarii sunt bine primiți, iar personalul dă sfaturi despre locurile din zonă.",
                 "Locație cunoscută de pescari, la câțiva kilometri de apă. Recomandat înainte de o partidă de pescuit.",
                 "Serviciu de încredere pentru pescarii din zona {town}. Sunați înainte pentru disponibilitate."],
    "finder": ["Semnalat de membrii comunității, lângă {town}.",
               "{name}: informație adăugată de un membru; verificați la fața locului înainte de a pleca."],
}


def description(rng, kind, name, county, town):
    return rng.choice(DESCRIPTIONS[kind]).format(name=name, county=county, town=town)


def pbkdf2(password, rng):
    salt = bytes(rng.getrandbits(8) for _ in range(16))
    digest = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, PBKDF2_ITERATIONS)
    return "pbkdf2-sha256$%d$%s$%s" % (PBKDF2_ITERATIONS, salt.hex(), digest.hex())


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "resources", "seed"))
    args = parser.parse_args()
    rng = random.Random(20140415)

    district_names = [d for d in DISTRICTS]
    assert len(district_names) == 42, len(district_names)
    districts = [{"id": i + 1, "name": n} for i, n in enumerate(district_names)]
    county_options = ",".join(district_names)

    # Places: the waters first, then the businesses around towns, then the finder-only kinds.
    raw = []
    for name, county, town, lat, lon, zoom in FISHING_WATERS:
        raw.append((name, 2, county, town, lat, lon, zoom, "water"))
    for name, county, town, lat, lon, zoom in FLY_WATERS:
        raw.append((name, 10, county, town, lat, lon, zoom, "fly"))
    for type_id, entries in BUSINESSES.items():
        for name, town_key in entries:
            town, county, lat, lon = TOWNS[town_key]
            lat += rng.uniform(-0.02, 0.02)
            lon += rng.uniform(-0.02, 0.02)
            raw.append((name, type_id, county, town, lat, lon, rng.randint(11, 14), "business"))
    for type_id, entries in FINDER_ONLY.items():
        for name, town_key in entries:
            town, county, lat, lon = TOWNS[town_key]
            lat += rng.uniform(-0.05, 0.05)
            lon += rng.uniform(-0.05, 0.05)
            raw.append((name, type_id, county, town, lat, lon, rng.randint(9, 14), "finder"))

    for entry in raw:
        assert entry[2] in district_names, entry

    members = []
    for i, (first, last, facebook) in enumerate(MEMBERS):
        mid = i + 1
        members.append({"id": mid, "first": first, "last": last, "facebook": facebook,
                        "places": [], "images": [], "large": [], "movies": [], "comments": 0})

    locations = []
    for index, (name, type_id, county, town, lat, lon, zoom, kind) in enumerate(raw):
        pid = index + 1
        type_name, pin, _, _ = TYPE_BY_ID[type_id]
        owner = members[index % len(members)]
        owner["places"].append(pid)
        photo_count = rng.choice([0, 1, 1, 2, 2, 3, 4]) if kind != "finder" else rng.choice([0, 1])
        thumbs = ["%s/media/seed/loc%d_%d_t.png" % (SEED_ORIGIN, pid, n) for n in range(photo_count)]
        larges = ["%s/media/seed/loc%d_%d.png" % (SEED_ORIGIN, pid, n) for n in range(photo_count)]
        movies = [VIDEO_PREFIX + video_id(rng) for _ in range(rng.choice([0, 0, 0, 1, 1, 2]))]
        owner["images"] += thumbs[:1]
        owner["large"] += larges[:1]
        owner["movies"] += movies[:1]
        comments = []
        for _ in range(rng.choice([0, 0, 1, 2, 3, 5])):
            author = rng.choice(members)
            author["comments"] += 1
            comments.append({"comment": rng.choice(COMMENTS), "first_name": author["first"],
                             "last_name": author["last"]})
        locations.append({
            "id": pid,
            "name": name,
            "type_name": type_name,
            "pin": "pin_%d" % pin,
            "gps_lat": "%.6f" % lat,
            "gps_long": "%.6f" % lon,
            "zoom": zoom,
            "views": rng.randint(0, 4800),
            "informatii_generale": description(rng, kind, name, county, town),
            "informatii_specifice": specific_values(rng, type_id, name, county, town),
            "images": thumbs,
            "largeimages": larges,
            "movies": movies,
            "last_comments": comments,
        })

    # Every zoom level from 5 to 14 is present (the big waters carry the small ones).
    zooms = {l["zoom"] for l in locations}
    assert set(range(5, 15)) <= zooms, sorted(zooms)
    assert {l["type_name"] for l in locations} == {t[0] for t in TYPES}

    medals = ["medalie_aur", "medalie_argint", "medalie_bronz", "medalie_fotograf",
              "medalie_comentator", "medalie_explorator"]
    users = []
    accounts = []
    for m in members:
        mid = m["id"]
        nume = "%s %s" % (m["first"], m["last"])
        username = slug(nume).replace("-", "")
        email = "%s.%s@example.com" % (slug(m["first"]), slug(m["last"]))
        user = {
            "id": mid,
            "nume": nume,
            "username": username,
            "facebook_id": ("10000%07d" % (mid * 7919)) if m["facebook"] else "",
            "data_inregistrare": str(SEED_EPOCH - mid * 86400 * 11),
            "profile_image": ("%s/media/seed/membru%d.png" % (SEED_ORIGIN, mid)) if mid % 5 else "",
            "numberofcomments": m["comments"],
            "numberofpictures": len(m["images"]),
            "numberofmovies": len(m["movies"]),
            "locatii": m["places"],
            "images": m["images"],
            "largeimages": m["large"],
            "movies": m["movies"],
            "medalii": rng.sample(medals, rng.randint(0, 4)),
        }
        users.append(user)
        accounts.append({"id": mid, "email": email, "first_name": m["first"], "last_name": m["last"],
                         "method": "facebook" if m["facebook"] else "app", "confirmed": True,
                         "password": "" if m["facebook"] else pbkdf2(DEMO_PASSWORD, rng)})

    kinds = ["comment", "like", "location", "locatie", "image", "video"]
    notifications = []
    nid = 1
    for recipient in range(1, 7):
        owner = members[recipient - 1]
        for k in range(8):
            kind = kinds[(recipient + k) % len(kinds)]
            actor = members[(recipient * 5 + k * 3) % len(members)]
            place = locations[rng.choice(owner["places"]) - 1]
            value = {"location_id": place["id"], "location_name": place["name"],
                     "first_name": actor["first"], "last_name": actor["last"]}
            year = 2014 + (k % 3) * 5  # spread over the years, some after any first-run date
            day = "%04d%02d%02d" % (year, 1 + (recipient + k) % 12, 1 + (k * 7) % 28)
            notifications.append({"id": nid, "member_id": recipient, "type": kind, "date": day,
                                  "value": json.dumps(value, ensure_ascii=False)})
            nid += 1

    type_fields = []
    for type_id, fields in TYPE_FIELDS.items():
        type_name = TYPE_BY_ID[type_id][0]
        for position, (number, label, options) in enumerate(fields):
            text = county_options if options == COUNTY else (OPTIONS[options] if options else "")
            type_fields.append({"type_id": type_id, "id": number, "name": label, "position": position,
                                "options": text})
    types = [{"id": t[2], "name": t[0], "pin": "pin_%d" % t[1], "addable": t[3] is not None} for t in TYPES]

    os.makedirs(args.out, exist_ok=True)

    def dump(name, value):
        with open(os.path.join(args.out, name), "w", encoding="utf-8") as f:
            json.dump(value, f, ensure_ascii=False, indent=1)
            f.write("\n")

    dump("places.json", {"locations": locations})
    dump("members.json", {"users": users})
    dump("accounts.json", {"accounts": accounts, "day": SEED_DAY})
    dump("notifications.json", {"notifications": notifications})
    dump("districts.json", {"locationsDistricts": districts})
    dump("type_fields.json", {"types": types, "locationsTypeFields": type_fields})
    print("%d places, %d members, %d notifications, %d districts, %d fields" %
          (len(locations), len(users), len(notifications), len(districts), len(type_fields)))


if __name__ == "__main__":
    main()
