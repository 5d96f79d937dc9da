#pragma once

// A table: sections of rows laid out top to bottom in a scroll view, optionally with a table
// header view, section headers and footers, and a table footer view. The table asks its data
// source how many sections and rows there are and for the cell of each row it shows; it asks
// its delegate for heights, header and footer views, and tells it about display and
// selection. Only the rows in view have cells: a row scrolling out gives its cell back to the
// reuse queue of its identifier, and dequeue takes it from there (or makes a new one from the
// class registered for that identifier).
//
// In a plain table, section headers stay pinned to the top while their section scrolls under
// them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace fm::ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class ScrollPosition { None, Top, Middle, Bottom };
enum class SeparatorStyle { None, SingleLine };
enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class CellSelectionStyle { None, Blue, Gray, Default };
enum class CellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

class TableView;

class TableViewCell : public View {
 public:
  explicit TableViewCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = {});

  std::string kind() const override { return "TableViewCell"; }
  // The built-in label's text, if the cell uses it.
  std::string text() const override;
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  CellStyle style() const { return style_; }

  // Where the cell's own subviews go; it fills the cell (less the accessory).
  const ViewRef& contentView() const { return contentView_; }
  // The built-in title, detail and image, made on first use.
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();
  ViewRef backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewRef view);
  ViewRef selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(ViewRef view);
  CellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style; }
  CellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(CellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
  }
  ViewRef accessoryView() const { return accessoryView_; }
  void setAccessoryView(ViewRef view);
  // The cell's own separator inset; a cell that sets none follows its table's.
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets inset) {
    separatorInset_ = inset;
    ownSeparatorInset_ = true;
  }
  bool hasOwnSeparatorInset() const { return ownSeparatorInset_; }

  bool isSelected() const { return selected_; }
  // Subclasses may add to it (call the base first).
  virtual void setSelected(bool selected, bool animated);
  void setSelected(bool selected) { setSelected(selected, false); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  // Called before a queued cell is handed out again; the base clears selection and highlight.
  virtual void prepareForReuse();

  // A tap on a cell is a tap on its row (the table decides about selection).
  bool handleTap(Point point) override;
  void layoutSubviews() override;

 private:
  friend class TableView;
  std::string reuseIdentifier_;
  CellStyle style_;
  ViewRef contentView_;
  std::shared_ptr<Label> textLabel_, detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  ViewRef backgroundView_, selectedBackgroundView_, accessoryView_;
  CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
  CellAccessoryType accessoryType_ = CellAccessoryType::None;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool ownSeparatorInset_ = false;
  bool selected_ = false;
  bool highlighted_ = false;
};
using TableViewCellRef = std::shared_ptr<TableViewCell>;

class TableViewHeaderFooterView : public View {
 public:
  explicit TableViewHeaderFooterView(std::string reuseIdentifier = {});
  std::string kind() const override { return "TableViewHeaderFooterView"; }
  std::string text() const override;
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  const ViewRef& contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel();
  virtual void prepareForReuse() {}
  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  ViewRef contentView_;
  std::shared_ptr<Label> textLabel_;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  virtual TableViewCellRef cellForRow(TableView&, IndexPath indexPath) = 0;
  virtual std::string titleForHeader(TableView&, int section) { return {}; }
  virtual std::string titleForFooter(TableView&, int section) { return {}; }
};

// Every operation is optional. A height of nothing means the table's own default.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRow(TableView&, IndexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeader(TableView&, int section) { return std::nullopt; }
  virtual std::optional<double> heightForFooter(TableView&, int section) { return std::nullopt; }
  virtual ViewRef viewForHeader(TableView&, int section) { return nullptr; }
  virtual ViewRef viewForFooter(TableView&, int section) { return nullptr; }
  virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
  // Answer another row to select that one instead, or nothing to select none.
  virtual std::optional<IndexPath> willSelectRow(TableView&, IndexPath indexPath) { return indexPath; }
  virtual void didSelectRow(TableView&, IndexPath) {}
  virtual std::optional<IndexPath> willDeselectRow(TableView&, IndexPath indexPath) { return indexPath; }
  virtual void didDeselectRow(TableView&, IndexPath) {}
};

class RefreshControl;

class TableView : public ScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kDefaultSectionHeaderHeight = 22;
  using CellFactory = std::function<TableViewCellRef(const std::string& reuseIdentifier)>;
  using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string&)>;

  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;

  std::string kind() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> ds) { dataSource_ = std::move(ds); }
  std::weak_ptr<TableViewDelegate> delegate() const { return delegate_; }
  // The delegate also hears the scroll view's calls.
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  SeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(SeparatorStyle s) { separatorStyle_ = s; }
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color c) { separatorColor_ = c; }
  // Where the separator lines start and end, for every cell that sets no inset of its own.
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets inset) { separatorInset_ = inset; }
  ViewRef backgroundView() const { return backgroundView_; }
  void setBackgroundView(ViewRef view);
  ViewRef tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(ViewRef view);
  ViewRef tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(ViewRef view);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool on);
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool on);

  // Reuse.
  void registerCell(const std::string& identifier, CellFactory factory);
  template <class Cell>
  void registerCellClass(const std::string& identifier) {
    registerCell(identifier,
                 [](const std::string& id) { return std::make_shared<Cell>(CellStyle::Default, id); });
  }
  void registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory);
  template <class HF>
  void registerHeaderFooterClass(const std::string& identifier) {
    registerHeaderFooter(identifier, [](const std::string& id) { return std::make_shared<HF>(id); });
  }
  // A queued cell of that identifier, else a new one of the registered class, else nothing.
  TableViewCellRef dequeueReusableCell(const std::string& identifier);
  // The same for a row: always a cell when a class is registered (a console line otherwise).
  TableViewCellRef dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
  std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);
  // How many cells wait in the queue of an identifier (for tests and dumps).
  std::size_t queuedCellCount(const std::string& identifier) const;

  // Reloading. Each asks the data source again; selection of rows that no longer exist goes.
  void reloadData();
  void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation);
  void reloadSections(const std::vector<int>& sections, RowAnimation animation);
  // The animation kind of the last reload of rows or sections (None after reloadData).
  RowAnimation lastReloadAnimation() const { return lastAnimation_; }
  int reloadCount() const { return reloadCount_; }

  int numberOfSections() const;
  int numberOfRows(int section) const;
  // Rectangles in content coordinates; empty for what does not exist.
  Rect rectForRow(IndexPath indexPath) const;
  Rect rectForHeader(int section) const;
  Rect rectForFooter(int section) const;
  Rect rectForSection(int section) const;
  // The row at a point (content coordinates), if any.
  std::optional<IndexPath> indexPathForRow(Point point) const;
  std::vector<IndexPath> indexPathsForRows(Rect rect) const;

  // The cell showing a row, or nothing when the row is not on screen.
  TableViewCellRef cellForRow(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
  std::vector<TableViewCellRef> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  ViewRef headerViewForSection(int section) const;
  ViewRef footerViewForSection(int section) const;

  void scrollToRow(IndexPath indexPath, ScrollPosition position, bool animated);

  // Selection from code tells the delegate nothing.
  void selectRow(std::optional<IndexPath> indexPath, bool animated,
                 ScrollPosition position = ScrollPosition::None);
  void deselectRow(IndexPath indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  // A person's tap on a row: selection (toggling under multiple selection) with the
  // delegate's will/did calls.
  void userTappedRow(IndexPath indexPath);

  // The refresh control placed in the table, if any.
  std::shared_ptr<RefreshControl> refreshControl() const;

  void layoutSubviews() override;

 protected:
  void contentOffsetChanged() override;
  void boundsSizeChanged(Size oldSize) override;

 private:
  struct SectionLayout {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;  // content y of each row
    std::vector<double> rowHeights;
    double rowsEnd() const;
    double bottom() const { return rowsEnd() + footerHeight; }
  };
  void computeLayout();
  void layoutRows(bool rebuildVisible);
  void recycle(const IndexPath& ip, const TableViewCellRef& cell);
  void placeSupplementary(Rect visible);
  void restackSubviews();
  void ensureLayout() const;
  bool exists(IndexPath ip) const;
  bool isSelected(IndexPath ip) const;
  void setCellSelected(IndexPath ip, bool selected);
  ViewRef makeSupplementary(int section, bool header);
  void dropSupplementary(std::map<int, ViewRef>& views, int section);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double headerHeight_ = kDefaultSectionHeaderHeight;
  double footerHeight_ = kDefaultSectionHeaderHeight;
  SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  ViewRef backgroundView_, tableHeaderView_, tableFooterView_;
  bool allowsSelection_ = true;
  bool allowsMultiple_ = false;

  std::map<std::string, CellFactory> cellFactories_;
  std::map<std::string, HeaderFooterFactory> headerFactories_;
  std::map<std::string, std::vector<TableViewCellRef>> cellQueue_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerQueue_;

  bool layoutValid_ = false;
  std::vector<SectionLayout> sections_;
  double contentHeight_ = 0;
  std::map<IndexPath, TableViewCellRef> visible_;
  std::map<int, ViewRef> headers_, footers_;
  std::vector<IndexPath> selected_;
  RowAnimation lastAnimation_ = RowAnimation::None;
  int reloadCount_ = 0;
  bool inLayout_ = false;
  bool relayoutAfter_ = false;
};

// The pull-to-refresh control of a table. A person's pull (`pull`) starts refreshing and sends
// ValueChanged; the application ends it with endRefreshing.
class RefreshControl : public Control {
 public:
  static constexpr double kHeight = 60;

  RefreshControl();
  std::string kind() const override { return "RefreshControl"; }
  std::string text() const override { return title_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  bool isRefreshing() const { return refreshing_; }
  // From code: shows the control refreshing, sends nothing.
  void beginRefreshing();
  void endRefreshing();
  // A person pulling the table down far enough.
  void pull();

 protected:
  void didMoveToSuperview() override;

 private:
  void showRefreshing(bool on);
  std::string title_;
  bool refreshing_ = false;
};

// A controller whose view is a table with itself as data source and delegate.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
  std::string kind() const override { return "TableViewController"; }

  std::shared_ptr<TableView> tableView();
  void setTableView(std::shared_ptr<TableView> table);
  TableViewStyle tableStyle() const { return style_; }
  std::shared_ptr<RefreshControl> refreshControl() const { return refresh_; }
  void setRefreshControl(std::shared_ptr<RefreshControl> control);

  int numberOfRows(TableView&, int) override { return 0; }
  TableViewCellRef cellForRow(TableView&, IndexPath) override { return nullptr; }

  void loadView() override;

 private:
  TableViewStyle style_;
  std::shared_ptr<TableView> table_;
  std::shared_ptr<RefreshControl> refresh_;
};

}  // namespace fm::ui
