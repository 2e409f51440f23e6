// The list reports: plain lists of what a window shows (a data tab, the
// error list, the incidents, the preference summary, the cross table, the
// solution window's report tabs, the connections, the entities with their
// subject lines). They share one page header: the logo at the left, the
// bold title beside it with the school's name below, the date and time of
// printing and the product label near the top middle, the column titles
// at its foot and a line along its bottom edge. Their text is the main
// font (MainFont), their columns measured in the height and width of its
// "O"; the paper is the one the small paper dialog left. Columns are laid
// out left to right whatever the paper's width; a column that does not
// stand whole within the paper's usable width is left out whole, never
// cut, and the page header itself names those left out and what paper
// would show them.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase_table.h"
#include "reports/rules/list_report_paper.h"
#include "reports/rules/report_paginator.h"

namespace report {

// The clock of the date and time the list reports print; empty for the
// system's.
using ReportClock = std::function<std::time_t()>;
void SetReportClock(ReportClock clock);
// The date and time of printing as the pages show it ("25/03/2024 09:05").
std::string PrintedAtText();

// What every list report is given besides its source.
struct ListReportSetting {
  std::string CentreName;
  std::string LogoPath;   // FindReportLogo: empty for none
  std::string PrintedAt;  // PrintedAtText
  FontSpec MainFont;      // the report's font
};

// How a window shows a field: the title of its grid column (a "~" breaks
// it in two lines there) and its width in characters, 0 for the field's
// own. Windows-1252.
struct ColumnDisplay {
  std::string Field;
  std::string Label;
  int Width = 0;
};

// The display of the field among `displays` (without regard to case);
// nullptr when none describes it.
const ColumnDisplay* FindDisplay(const std::vector<ColumnDisplay>& displays, std::string_view field);

// A column as the page shows it, to tell which the paper cuts.
struct ColumnSpan {
  std::string Name;
  double Left = 0;
  double Right = 0;
};

// The columns of `spans` that reach past the usable width, by name, in
// their order: those the page leaves out.
std::vector<std::string> CutColumnNames(const std::vector<ColumnSpan>& spans, int usableWidth);
// What the page and the preview say when the paper leaves columns out: which, and which of
// the larger papers of the dialog (landscape, A3, A3 landscape) would show
// them all, or that none would. Empty when nothing is left out.
std::string CutColumnsNotice(const std::vector<ColumnSpan>& spans, const ListReportPaper& paper);

// The lines of a text broken at its blanks (inside a word only where the
// word alone is wider) so that each, with a blank after it, is at most
// `width` wide in the font; a text without blanks is one line when it
// fits.
std::vector<std::string> WrappedLines(TextMeasurer& measurer, const std::string& text, const FontSpec& font,
                                      double width);

// A text made to fit the width of its box: in its font when it fits with
// a blank's width to spare (to keep it a space clear of the next
// column's), else in the font a point smaller at a time down to
// `smallestPoints`, the smallest its report reads it at (the size it gives
// the column's other values, SmallestReadablePoints where it gives none);
// a text that does not fit there is cut after its last whole letter that
// does. A smaller text keeps its foot where the font's own would stand. A
// text of several lines fits by its widest, each line cut alike.
inline constexpr int SmallestReadablePoints = 6;
ReportItem FittedTextItem(TextMeasurer& measurer, Rect box, std::string text, const FontSpec& font,
                          int smallestPoints = SmallestReadablePoints);
// A column's heading made to fit the width of its box as FittedTextItem
// makes a text, but no smaller than the column's values (`valuePoints`),
// so that it stays as readable as they are. One that still does not fit
// takes two lines where `rise` (the room above the box) holds the upper
// one and it breaks between two words (at a blank, or after a "~" or "-"
// that joins them) into lines that both fit; else it is one line cut
// after its last whole letter that fits. A word is never broken across
// lines. Its foot stays where the font's own would stand.
ReportItem FittedHeadingItem(TextMeasurer& measurer, Rect box, std::string text, const FontSpec& font,
                             int valuePoints, double rise = 0);
// The first of a column's captions (its own, then the shorter ones the
// reports give the same column) that fits the width in the font with a
// blank's width to spare; the narrowest when none does.
std::string FittingCaption(TextMeasurer& measurer, const std::vector<std::string>& captions, const FontSpec& font,
                           double width);

// A title or word of a report through its key; `spanish` when the
// language file has none.
std::string ReportWord(const char* key, const char* spanish);
// A display name without its first "~", the two parts run together.
std::string WithoutTilde(std::string_view text);

// Walking a table's rows as a report's detail records, in the table's
// order, without moving its cursor: whether it is open with rows, and the
// next row after `row` (from -1), false past the last.
bool TableHasRows(const dbase::Table* table);
bool NextTableRow(const dbase::Table* table, int& row);

// A column of a row of columns laid side by side: its width and the
// captions that may head it, its own first, then the shorter ones the
// reports give the same column. A fixed one keeps its width.
struct HeadedColumn {
  double Width = 0;
  std::vector<std::string> Captions;
  bool Fixed = false;
};

// The width a heading needs to print whole in the font: on one line with a
// blank's width to spare, or on two broken between words, the narrower.
double HeadingWidth(TextMeasurer& measurer, const std::string& text, const FontSpec& font);
// The first of the captions that prints whole in the width; the one that
// needs least when none does.
std::string HeadingCaption(TextMeasurer& measurer, const std::vector<std::string>& captions, const FontSpec& font,
                           double width);

// A list report: made over its source, asked whether there is anything to
// print, laid out on the paper, then run by the paginator.
class ListReport : public BandSource {
 public:
  ListReport(const ListReportSetting& setting, TextMeasurer& measurer);

  // Whether the source holds a row to print; a report without one prints
  // no page.
  virtual bool HasRows() const = 0;
  // Lays the report out on the paper: the page, the measures of the main
  // font, the title, the header and the columns.
  void Prepare(const ListReportPaper& paper);

  const std::string& Title() const { return title_; }
  const PageSetup& Page() const { return page_; }
  const ListReportPaper& Paper() const { return paper_; }
  const std::vector<ColumnSpan>& Spans() const { return spans_; }
  // What the page header says of the columns left out (CutColumnsNotice);
  // empty when the paper holds them all.
  const std::string& Notice() const { return notice_; }
  // The height and width of "O" in the main font.
  double LetterHeight() const { return letterHeight_; }
  double LetterWidth() const { return letterWidth_; }

  bool PageHeader(int page, Band& band) override;

 protected:
  // Called by Prepare once the measures are taken: the title, the header's
  // height and logo, the column titles and whatever the bands need.
  virtual void Build() = 0;

  FontSpec TitleFont() const;
  // The page header's designed height and logo box: taller where the main
  // font needs it to keep the column titles below the school's name.
  void SetHeader(double height, Rect logo = {0, 0, 65, 72});
  double HeaderHeight() const { return headerHeight_; }
  // The top of the column titles at the header's foot.
  double TitleRowTop() const { return headerHeight_ - letterHeight_ - 2; }

  // Whether a column from `left`, `width` wide, stands whole within the
  // usable width.
  bool Fits(double left, double width) const;
  // A text of the page's own at its place: a box reaching past the page's
  // right edge ends there, and its text is fitted to it (FittedTextItem);
  // left out when it starts beyond the edge (false).
  bool AddText(std::vector<ReportItem>& items, Rect box, std::string text, const FontSpec& font) const;
  // A column's text at its place, fitted to its box (FittedTextItem) no
  // smaller than `smallestPoints`; left out whole when the box does not
  // stand whole within the page's width (false), as its column is.
  bool AddFittedText(std::vector<ReportItem>& items, Rect box, std::string text, const FontSpec& font,
                     int smallestPoints = SmallestReadablePoints) const;
  // A column's heading prepared by FittedHeadingItem, placed as
  // AddFittedText places a text.
  bool AddHeading(std::vector<ReportItem>& items, const ReportItem& heading) const;
  // A text of the page header's foot (a wrapped one breaks at its line
  // feeds).
  void AddHeaderText(Rect box, std::string text, const FontSpec& font, bool wordWrap = false);
  // A column title in the page header, fitted to its box as a heading
  // (FittedHeadingItem) no smaller than the column's values, `valuePoints`
  // (0: the title's own font); the header grows where a title takes two
  // lines. It counts as a column of the page, named by its title whole
  // unless `name` says otherwise. False, and no title, for
  // a column the page leaves out.
  bool AddColumnTitle(Rect box, std::string text, const FontSpec& font, std::string name = {}, int valuePoints = 0);
  // Widens a row of columns from `left` so that their headings print
  // whole, in the font: into the width the paper leaves free right of
  // them, first each heading that would be cut to its narrowest caption,
  // then to its own; then, where no room is left, a heading that would be
  // cut to read like one before it by a letter at a time until it reads
  // apart, the columns after it moving right (and off the paper, which
  // names them).
  void FitHeadings(double left, std::vector<HeadedColumn>& columns, const FontSpec& font) const;
  // A column of the page that is not a header title (the headings of a
  // detail band), for the notice of the columns left out; whether the page
  // holds it.
  bool NoteColumn(std::string name, double left, double width);
  // A line across the band at `top`.
  void AddLine(std::vector<ReportItem>& items, double top) const;

  TextMeasurer& measurer_;
  const ListReportSetting& setting_;
  std::string title_;
  double letterHeight_ = 0;
  double letterWidth_ = 0;
  int usableWidth_ = 0;
  FontSpec small_{"Arial", 8, 0, Black};  // the date and the product label

 private:
  // The notice of the columns left out, in lines below the school's name;
  // the header grows for them and for titles of two lines, its column
  // titles moving down below the name, the notice and the logo.
  void LayOutNotice();

  ListReportPaper paper_;
  PageSetup page_;
  double headerHeight_ = 99;
  double centreTop_ = 24;
  Rect logo_{0, 0, 65, 72};
  std::vector<ReportItem> columnTitles_;
  std::vector<ColumnSpan> spans_;
  std::string notice_;
  std::vector<ReportItem> noticeLines_;
};

// Runs a prepared report: its pages, titled, and when the paper leaves
// columns out the notice that says so (for the preview as well).
ReportDocument RunListReport(ListReport& report);

}  // namespace report
