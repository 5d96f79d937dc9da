#include "platform/ui/table_view.h"

#include <algorithm>
#include <set>

#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"

namespace fm::ui {

// ---- cells ----------------------------------------------------------------------------------

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, Screen::main().bounds().width(), TableView::kDefaultRowHeight}),
      reuseIdentifier_(std::move(reuseIdentifier)),
      style_(style) {
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
}

std::string TableViewCell::text() const { return textLabel_ ? textLabel_->text() : std::string(); }

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::system(18));
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(Font::system(style_ == CellStyle::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(Color{0.56, 0.56, 0.58, 1});
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    contentView_->insertSubview(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setBackgroundView(ViewRef view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewRef view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) {
    insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
  }
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewRef view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) addSubview(accessoryView_);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  if (selectedBackgroundView_)
    selectedBackgroundView_->setHidden(selectionStyle_ == CellSelectionStyle::None ||
                                       !(selected_ || highlighted_));
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  if (selectedBackgroundView_)
    selectedBackgroundView_->setHidden(selectionStyle_ == CellSelectionStyle::None ||
                                       !(selected_ || highlighted_));
}

void TableViewCell::prepareForReuse() {
  setHighlighted(false, false);
  setSelected(false, false);
}

bool TableViewCell::handleTap(Point) {
  for (View* v = superview(); v; v = v->superview())
    if (auto* table = dynamic_cast<TableView*>(v)) {
      if (auto ip = table->indexPathForCell(this)) table->userTappedRow(*ip);
      return true;
    }
  return false;
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  double accessory = 0;
  if (accessoryView_) {
    Size s = accessoryView_->frame().size;
    accessoryView_->setFrame({b.width() - s.width - 15, (b.height() - s.height) / 2, s.width, s.height});
    accessory = s.width + 15;
  } else if (accessoryType_ != CellAccessoryType::None) {
    accessory = 33;
  }
  contentView_->setFrame({0, 0, std::max(0.0, b.width() - accessory), b.height()});
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  Rect c = contentView_->bounds();
  double x = 15;
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    imageView_->setFrame({15, (c.height() - s.height) / 2, s.width, s.height});
    x = imageView_->frame().maxX() + 15;
  }
  if (textLabel_) {
    double h = textLabel_->font().lineHeight();
    if (style_ == CellStyle::Subtitle && detailTextLabel_) {
      double dh = detailTextLabel_->font().lineHeight();
      double top = (c.height() - h - dh) / 2;
      textLabel_->setFrame({x, top, c.width() - x - 15, h});
      detailTextLabel_->setFrame({x, top + h, c.width() - x - 15, dh});
    } else {
      textLabel_->setFrame({x, (c.height() - h) / 2, c.width() - x - 15, h});
    }
  }
  if (detailTextLabel_ && style_ == CellStyle::Value1) {
    Size s = detailTextLabel_->sizeThatFits({});
    detailTextLabel_->setFrame({c.width() - s.width - 15, (c.height() - s.height) / 2, s.width, s.height});
  }
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect{0, 0, Screen::main().bounds().width(), TableView::kDefaultSectionHeaderHeight}),
      reuseIdentifier_(std::move(reuseIdentifier)) {
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
  setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
}

std::string TableViewHeaderFooterView::text() const {
  return textLabel_ ? textLabel_->text() : std::string();
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<Label>();
    textLabel_->setFont(Font::boldSystem(14));
    contentView_->addSubview(textLabel_);
  }
  return textLabel_;
}

void TableViewHeaderFooterView::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (textLabel_) textLabel_->setFrame({15, 0, std::max(0.0, bounds().width() - 30), bounds().height()});
}

// ---- table: configuration -------------------------------------------------------------------

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color{0.94, 0.94, 0.96, 1});
  if (style == TableViewStyle::Grouped) {
    headerHeight_ = 35;
    footerHeight_ = 35;
  }
}

TableView::~TableView() = default;

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  delegate_ = d;
  setScrollDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  layoutValid_ = false;
  setNeedsLayout();
}

void TableView::setBackgroundView(ViewRef view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void TableView::setTableHeaderView(ViewRef view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  layoutValid_ = false;
  setNeedsLayout();
}

void TableView::setTableFooterView(ViewRef view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  layoutValid_ = false;
  setNeedsLayout();
}

void TableView::setAllowsSelection(bool on) {
  allowsSelection_ = on;
  if (!on)
    for (auto ip : std::vector<IndexPath>(selected_)) deselectRow(ip, false);
}

void TableView::setAllowsMultipleSelection(bool on) {
  allowsMultiple_ = on;
  if (on) allowsSelection_ = true;
}

// ---- reuse ----------------------------------------------------------------------------------

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
  if (factory)
    cellFactories_[identifier] = std::move(factory);
  else
    cellFactories_.erase(identifier);
}

void TableView::registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory) {
  if (factory)
    headerFactories_[identifier] = std::move(factory);
  else
    headerFactories_.erase(identifier);
}

TableViewCellRef TableView::dequeueReusableCell(const std::string& identifier) {
  auto& queue = cellQueue_[identifier];
  if (!queue.empty()) {
    auto cell = queue.back();
    queue.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = cellFactories_.find(identifier);
  if (it != cellFactories_.end()) return it->second(identifier);
  return nullptr;
}

TableViewCellRef TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
  auto cell = dequeueReusableCell(identifier);
  if (!cell) log::line("No cell class is registered for the identifier \"" + identifier + "\"");
  return cell;
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(
    const std::string& identifier) {
  auto& queue = headerQueue_[identifier];
  if (!queue.empty()) {
    auto v = queue.back();
    queue.pop_back();
    v->prepareForReuse();
    return v;
  }
  auto it = headerFactories_.find(identifier);
  if (it != headerFactories_.end()) return it->second(identifier);
  return nullptr;
}

std::size_t TableView::queuedCellCount(const std::string& identifier) const {
  auto it = cellQueue_.find(identifier);
  return it == cellQueue_.end() ? 0 : it->second.size();
}

// ---- geometry -------------------------------------------------------------------------------

double TableView::SectionLayout::rowsEnd() const {
  return rowTops.empty() ? top + headerHeight : rowTops.back() + rowHeights.back();
}

void TableView::ensureLayout() const {
  if (!layoutValid_) const_cast<TableView*>(this)->computeLayout();
}

void TableView::computeLayout() {
  auto keep = weak_from_this().lock();
  auto ds = dataSource_.lock();
  auto dl = delegate_.lock();
  int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
  std::vector<SectionLayout> sections(static_cast<std::size_t>(count));
  double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
  for (int s = 0; s < count; ++s) {
    auto& sec = sections[s];
    sec.top = y;
    std::optional<double> hh = dl ? dl->heightForHeader(*this, s) : std::nullopt;
    sec.headerHeight = std::max(0.0, hh.value_or(ds->titleForHeader(*this, s).empty() ? 0.0 : headerHeight_));
    std::optional<double> fh = dl ? dl->heightForFooter(*this, s) : std::nullopt;
    sec.footerHeight = std::max(0.0, fh.value_or(ds->titleForFooter(*this, s).empty() ? 0.0 : footerHeight_));
    y += sec.headerHeight;
    int rows = std::max(0, ds->numberOfRows(*this, s));
    sec.rowTops.reserve(rows);
    sec.rowHeights.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      std::optional<double> h = dl ? dl->heightForRow(*this, {s, r}) : std::nullopt;
      double height = std::max(0.0, h.value_or(rowHeight_));
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(height);
      y += height;
    }
    y += sec.footerHeight;
  }
  sections_ = std::move(sections);
  double footer = tableFooterView_ ? tableFooterView_->frame().height() : 0;
  contentHeight_ = y + footer;
  layoutValid_ = true;
  setContentSize({bounds().width(), contentHeight_});
  // Selections of rows that are gone go with them.
  selected_.erase(
      std::remove_if(selected_.begin(), selected_.end(), [this](const IndexPath& ip) { return !exists(ip); }),
      selected_.end());
}

bool TableView::exists(IndexPath ip) const {
  return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
         ip.row < static_cast<int>(sections_[ip.section].rowTops.size());
}

int TableView::numberOfSections() const {
  ensureLayout();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRows(int section) const {
  ensureLayout();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return static_cast<int>(sections_[section].rowTops.size());
}

Rect TableView::rectForRow(IndexPath ip) const {
  ensureLayout();
  if (!exists(ip)) return {};
  const auto& s = sections_[ip.section];
  return {0, s.rowTops[ip.row], bounds().width(), s.rowHeights[ip.row]};
}

Rect TableView::rectForHeader(int section) const {
  ensureLayout();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooter(int section) const {
  ensureLayout();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.rowsEnd(), bounds().width(), s.footerHeight};
}

Rect TableView::rectForSection(int section) const {
  ensureLayout();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const auto& s = sections_[section];
  return {0, s.top, bounds().width(), s.bottom() - s.top};
}

std::vector<IndexPath> TableView::indexPathsForRows(Rect rect) const {
  ensureLayout();
  std::vector<IndexPath> out;
  if (rect.height() <= 0) return out;
  // The first section whose bottom is below the rectangle's top.
  auto first = std::partition_point(sections_.begin(), sections_.end(),
                                    [&](const SectionLayout& s) { return s.bottom() <= rect.minY(); });
  for (auto it = first; it != sections_.end() && it->top < rect.maxY(); ++it) {
    int section = static_cast<int>(it - sections_.begin());
    const auto& tops = it->rowTops;
    // Rows ending after the top of the rectangle and starting before its bottom.
    auto lo = std::partition_point(tops.begin(), tops.end(), [&](const double& top) {
      std::size_t i = static_cast<std::size_t>(&top - tops.data());
      return top + it->rowHeights[i] <= rect.minY();
    });
    for (auto r = lo; r != tops.end() && *r < rect.maxY(); ++r) {
      int row = static_cast<int>(r - tops.begin());
      if (it->rowHeights[row] > 0 || *r >= rect.minY()) out.push_back({section, row});
    }
  }
  return out;
}

std::optional<IndexPath> TableView::indexPathForRow(Point p) const {
  if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
  for (const auto& ip : indexPathsForRows({0, p.y, bounds().width(), 0.001}))
    if (rectForRow(ip).contains({0, p.y})) return ip;
  return std::nullopt;
}

// ---- visible rows ---------------------------------------------------------------------------

TableViewCellRef TableView::cellForRow(IndexPath ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (const auto& [ip, c] : visible_)
    if (c.get() == cell) return ip;
  return std::nullopt;
}

std::vector<TableViewCellRef> TableView::visibleCells() const {
  std::vector<TableViewCellRef> out;
  for (const auto& [ip, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (const auto& [ip, c] : visible_) out.push_back(ip);
  return out;
}

ViewRef TableView::headerViewForSection(int section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

ViewRef TableView::footerViewForSection(int section) const {
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

void TableView::recycle(const IndexPath& ip, const TableViewCellRef& cell) {
  cell->removeFromSuperview();
  if (auto dl = delegate_.lock()) dl->didEndDisplayingCell(*this, *cell, ip);
  if (!cell->reuseIdentifier().empty()) {
    auto& q = cellQueue_[cell->reuseIdentifier()];
    if (std::find(q.begin(), q.end(), cell) == q.end()) q.push_back(cell);
  }
}

void TableView::dropSupplementary(std::map<int, ViewRef>& views, int section) {
  auto it = views.find(section);
  if (it == views.end()) return;
  ViewRef v = it->second;
  views.erase(it);
  v->removeFromSuperview();
  if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(v);
      hf && !hf->reuseIdentifier().empty()) {
    auto& q = headerQueue_[hf->reuseIdentifier()];
    if (std::find(q.begin(), q.end(), hf) == q.end()) q.push_back(hf);
  }
}

ViewRef TableView::makeSupplementary(int section, bool header) {
  auto ds = dataSource_.lock();
  auto dl = delegate_.lock();
  ViewRef v = dl ? (header ? dl->viewForHeader(*this, section) : dl->viewForFooter(*this, section)) : nullptr;
  if (!v && ds) {
    std::string title = header ? ds->titleForHeader(*this, section) : ds->titleForFooter(*this, section);
    if (!title.empty()) {
      auto hf = std::make_shared<TableViewHeaderFooterView>();
      hf->textLabel()->setText(title);
      v = hf;
    }
  }
  return v;
}

void TableView::placeSupplementary(Rect visible) {
  const double W = bounds().width();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const auto& sec = sections_[s];
    bool sectionVisible = sec.top < visible.maxY() && sec.bottom() > visible.minY();
    // Headers.
    if (sec.headerHeight > 0 && sectionVisible) {
      if (!headers_.count(s))
        if (auto v = makeSupplementary(s, true)) {
          headers_[s] = v;
          addSubview(v);
        }
      if (auto v = headerViewForSection(s)) {
        double y = sec.top;
        if (style_ == TableViewStyle::Plain) {
          double pinned = std::min(visible.minY() + contentInset().top, sec.rowsEnd() - sec.headerHeight);
          y = std::max(sec.top, pinned);
        }
        v->setFrame({0, y, W, sec.headerHeight});
      }
    } else {
      dropSupplementary(headers_, s);
    }
    // Footers.
    Rect footer{0, sec.rowsEnd(), W, sec.footerHeight};
    if (sec.footerHeight > 0 && footer.minY() < visible.maxY() && footer.maxY() > visible.minY()) {
      if (!footers_.count(s))
        if (auto v = makeSupplementary(s, false)) {
          footers_[s] = v;
          addSubview(v);
        }
      if (auto v = footerViewForSection(s)) v->setFrame(footer);
    } else {
      dropSupplementary(footers_, s);
    }
  }
  for (auto* views : {&headers_, &footers_}) {
    std::vector<int> gone;
    for (auto& [s, v] : *views)
      if (s >= static_cast<int>(sections_.size())) gone.push_back(s);
    for (int s : gone) dropSupplementary(*views, s);
  }
}

void TableView::restackSubviews() {
  std::vector<ViewRef> order;
  if (backgroundView_) order.push_back(backgroundView_);
  if (auto rc = refreshControl()) order.push_back(rc);
  if (tableHeaderView_) order.push_back(tableHeaderView_);
  for (auto& [ip, c] : visible_) order.push_back(c);
  for (auto& [s, v] : footers_) order.push_back(v);
  for (auto& [s, v] : headers_) order.push_back(v);
  if (tableFooterView_) order.push_back(tableFooterView_);
  reorderSubviews(order);
}

void TableView::layoutRows(bool rebuildVisible) {
  if (inLayout_) {
    relayoutAfter_ = true;
    if (rebuildVisible) layoutValid_ = false;
    return;
  }
  auto keep = weak_from_this().lock();
  inLayout_ = true;
  do {
    relayoutAfter_ = false;
    if (!layoutValid_) computeLayout();
    const double W = bounds().width();
    Rect visible = bounds();
    if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, W, tableHeaderView_->frame().height()});
    double sectionsEnd = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                           : sections_.back().bottom();
    if (tableFooterView_) tableFooterView_->setFrame({0, sectionsEnd, W, tableFooterView_->frame().height()});
    if (backgroundView_) backgroundView_->setFrame(bounds());

    std::vector<IndexPath> wanted =
        visible.height() > 0 ? indexPathsForRows(visible) : std::vector<IndexPath>{};
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    std::vector<std::pair<IndexPath, TableViewCellRef>> leaving;
    for (auto it = visible_.begin(); it != visible_.end();) {
      if (rebuildVisible || !wantedSet.count(it->first) || !exists(it->first)) {
        leaving.emplace_back(it->first, it->second);
        it = visible_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& [ip, cell] : leaving) recycle(ip, cell);
    if (rebuildVisible) {
      for (auto* views : {&headers_, &footers_}) {
        std::vector<int> all;
        for (auto& [s, v] : *views) all.push_back(s);
        for (int s : all) dropSupplementary(*views, s);
      }
    }
    auto ds = dataSource_.lock();
    for (const auto& ip : wanted) {
      if (relayoutAfter_) break;
      auto found = visible_.find(ip);
      if (found != visible_.end()) {
        found->second->setFrame(rectForRow(ip));
        continue;
      }
      if (!ds) break;
      TableViewCellRef cell = ds->cellForRow(*this, ip);
      if (!cell) {
        log::line("The table's data source gave no cell for section " + std::to_string(ip.section) +
                  ", row " + std::to_string(ip.row));
        cell = std::make_shared<TableViewCell>();
      }
      if (relayoutAfter_) break;
      // A cell the data source keeps and hands back itself may still wait in its queue from
      // an earlier scroll: it must not also be handed out to another row.
      if (auto q = cellQueue_.find(cell->reuseIdentifier()); q != cellQueue_.end())
        q->second.erase(std::remove(q->second.begin(), q->second.end(), cell), q->second.end());
      cell->setFrame(rectForRow(ip));
      cell->setSelected(isSelected(ip), false);
      if (cell->superview() != this) addSubview(cell);
      visible_[ip] = cell;
      if (auto dl = delegate_.lock()) dl->willDisplayCell(*this, *cell, ip);
    }
    if (!relayoutAfter_) placeSupplementary(visible);
    rebuildVisible = relayoutAfter_;
  } while (relayoutAfter_);
  restackSubviews();
  inLayout_ = false;
}

void TableView::layoutSubviews() { layoutRows(false); }

void TableView::contentOffsetChanged() {
  if (layoutValid_) layoutRows(false);
}

void TableView::boundsSizeChanged(Size oldSize) {
  if (oldSize.width != bounds().width()) setContentSize({bounds().width(), contentHeight_});
  if (layoutValid_) layoutRows(false);
}

// ---- reloading ------------------------------------------------------------------------------

void TableView::reloadData() {
  ++reloadCount_;
  lastAnimation_ = RowAnimation::None;
  layoutValid_ = false;
  computeLayout();
  Point max = maxContentOffset();
  if (contentOffset().y > max.y)
    performWithoutAnimation([&] { setBounds({{contentOffset().x, max.y}, bounds().size}); });
  layoutRows(true);
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
  ++reloadCount_;
  lastAnimation_ = animation;
  layoutValid_ = false;
  computeLayout();
  for (const auto& ip : rows) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    recycle(ip, cell);
  }
  layoutRows(false);
}

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation animation) {
  ++reloadCount_;
  lastAnimation_ = animation;
  layoutValid_ = false;
  computeLayout();
  for (int s : sections) {
    std::vector<IndexPath> gone;
    for (auto& [ip, c] : visible_)
      if (ip.section == s) gone.push_back(ip);
    for (auto& ip : gone) {
      auto cell = visible_[ip];
      visible_.erase(ip);
      recycle(ip, cell);
    }
    dropSupplementary(headers_, s);
    dropSupplementary(footers_, s);
  }
  layoutRows(false);
}

// ---- scrolling and selection ----------------------------------------------------------------

void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
  if (!exists(ip) && (ensureLayout(), !exists(ip))) return;
  Rect r = rectForRow(ip);
  // The first row of a section brought to the top comes with its section's header, so the
  // header is neither left above the visible area nor pinned over the row it introduces.
  const double top = r.minY() - (ip.row == 0 ? sections_[ip.section].headerHeight : 0);
  double H = bounds().height();
  Point o = contentOffset();
  switch (position) {
    case ScrollPosition::Top:
      o.y = top;
      break;
    case ScrollPosition::Middle:
      o.y = r.midY() - H / 2;
      break;
    case ScrollPosition::Bottom:
      o.y = r.maxY() - H;
      break;
    case ScrollPosition::None:
      if (r.minY() < o.y)
        o.y = top;
      else if (r.maxY() > o.y + H)
        o.y = r.maxY() - H;
      break;
  }
  Point lo = minContentOffset(), hi = maxContentOffset();
  o.y = std::clamp(o.y, lo.y, hi.y);
  setContentOffset(o, animated);
}

bool TableView::isSelected(IndexPath ip) const {
  return std::find(selected_.begin(), selected_.end(), ip) != selected_.end();
}

void TableView::setCellSelected(IndexPath ip, bool selected) {
  if (selected && !isSelected(ip)) selected_.push_back(ip);
  if (!selected) selected_.erase(std::remove(selected_.begin(), selected_.end(), ip), selected_.end());
  if (auto cell = cellForRow(ip)) cell->setSelected(selected, false);
}

void TableView::selectRow(std::optional<IndexPath> ip, bool animated, ScrollPosition position) {
  if (!ip) {
    for (auto p : std::vector<IndexPath>(selected_)) setCellSelected(p, false);
    return;
  }
  ensureLayout();
  if (!allowsSelection_ || !exists(*ip)) return;
  if (!allowsMultiple_)
    for (auto p : std::vector<IndexPath>(selected_))
      if (p != *ip) setCellSelected(p, false);
  setCellSelected(*ip, true);
  if (position != ScrollPosition::None) scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(IndexPath ip, bool) { setCellSelected(ip, false); }

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *std::min_element(selected_.begin(), selected_.end());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  auto out = selected_;
  std::sort(out.begin(), out.end());
  return out;
}

void TableView::userTappedRow(IndexPath ip) {
  ensureLayout();
  if (!allowsSelection_ || !exists(ip)) return;
  auto keep = weak_from_this().lock();
  if (allowsMultiple_ && isSelected(ip)) {
    auto dl = delegate_.lock();
    std::optional<IndexPath> target = dl ? dl->willDeselectRow(*this, ip) : ip;
    if (!target || !exists(*target)) return;
    setCellSelected(*target, false);
    if (auto d = delegate_.lock()) d->didDeselectRow(*this, *target);
    return;
  }
  auto dl = delegate_.lock();
  std::optional<IndexPath> target = dl ? dl->willSelectRow(*this, ip) : ip;
  if (!target || !exists(*target)) return;
  if (!allowsMultiple_) {
    for (auto p : std::vector<IndexPath>(selected_)) {
      if (p == *target) continue;
      auto d = delegate_.lock();
      std::optional<IndexPath> off = d ? d->willDeselectRow(*this, p) : p;
      if (!off) continue;
      setCellSelected(*off, false);
      if (auto d2 = delegate_.lock()) d2->didDeselectRow(*this, *off);
    }
  }
  setCellSelected(*target, true);
  if (auto d = delegate_.lock()) d->didSelectRow(*this, *target);
}

std::shared_ptr<RefreshControl> TableView::refreshControl() const {
  for (const auto& v : subviews())
    if (auto rc = std::dynamic_pointer_cast<RefreshControl>(v)) return rc;
  return nullptr;
}

// ---- refresh control ------------------------------------------------------------------------

RefreshControl::RefreshControl() : Control(Rect{0, -kHeight, Screen::main().bounds().width(), kHeight}) {}

void RefreshControl::didMoveToSuperview() {
  if (auto* sv = dynamic_cast<ScrollView*>(superview()))
    setFrame({0, -kHeight, sv->bounds().width(), kHeight});
}

void RefreshControl::showRefreshing(bool on) {
  auto* sv = dynamic_cast<ScrollView*>(superview());
  if (!sv) return;
  EdgeInsets inset = sv->contentInset();
  inset.top = std::max(0.0, inset.top + (on ? kHeight : -kHeight));
  Point o = sv->contentOffset();
  if (on) {
    sv->setContentInset(inset);
    sv->setContentOffset({o.x, -inset.top}, false);
    return;
  }
  // The rows slide back up over the control, rather than jumping there with the new inset.
  if (o.y < -inset.top) sv->setContentOffset({o.x, -inset.top}, true);
  sv->setContentInset(inset);
}

void RefreshControl::beginRefreshing() {
  if (refreshing_) return;
  refreshing_ = true;
  showRefreshing(true);
}

void RefreshControl::endRefreshing() {
  if (!refreshing_) return;
  refreshing_ = false;
  showRefreshing(false);
}

void RefreshControl::pull() {
  if (!isEnabled() || refreshing_) return;
  auto keep = weak_from_this().lock();
  refreshing_ = true;
  showRefreshing(true);
  sendActions(ControlEvent::ValueChanged);
}

// ---- table view controller ------------------------------------------------------------------

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}

std::shared_ptr<TableView> TableViewController::tableView() {
  view();
  return table_;
}

void TableViewController::setTableView(std::shared_ptr<TableView> table) {
  table_ = std::move(table);
  if (table_ && refresh_ && refresh_->superview() != table_.get()) table_->addSubview(refresh_);
  setView(table_);
}

void TableViewController::setRefreshControl(std::shared_ptr<RefreshControl> control) {
  if (refresh_) refresh_->removeFromSuperview();
  refresh_ = std::move(control);
  if (refresh_ && table_) table_->addSubview(refresh_);
}

void TableViewController::loadView() {
  auto table = std::make_shared<TableView>(Screen::main().bounds(), style_);
  auto self = shared_from_this();
  table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
  table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
  setTableView(table);
}

}  // namespace fm::ui
