/*
 * Lays out the page header and the columns shared by the list reports, and fits texts and headings
 * into column boxes by shrinking the font, breaking a heading into two lines or cutting it after a
 * whole letter. ListReport::Prepare measures the main font, sets a default header and then calls
 * the derived report's Build. Build places the titles and columns, and each one is recorded as a
 * span through NoteColumn or AddColumnTitle. LayOutNotice then turns the spans that reach past the
 * usable width into notice lines and moves the column titles down, clear of the school's name, the
 * notice and the logo. PageHeader repeats that header on every page, and RunListReport paginates
 * the report and attaches the notice.
 */
#include "reports/rules/list_report.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/model/message_lookup.h"
#include "platform/code_page.h"

namespace report {

namespace {

const MessageKey SColumnasCortadas("SColumnasCortadas",
                                   "No caben en el ancho de la p\xE1gina las columnas: %s.");
const MessageKey SCabenHorizontalOA3("SCabenHorizontalOA3", "Se ver\xED" "an todas en horizontal o en A3.");
const MessageKey SCabenA3Horizontal("SCabenA3Horizontal", "Se ver\xED" "an todas en A3 horizontal.");
const MessageKey SNoCabenA3("SNoCabenA3", "No caben ni en A3 horizontal.");

// The clock that SetReportClock installs, empty until then. It is a function-local static, so it
// is built on first use.
ReportClock& Clock() {
  static ReportClock clock;
  return clock;
}

// Uses the same page set-up the report itself uses, so the hints of CutColumnsNotice compare
// widths measured alike.
int UsableWidthOf(int paperCode, bool landscape) {
  ListReportPaper paper;
  paper.PaperCode = paperCode;
  paper.Landscape = landscape;
  return ListReportPageSetup(paper).UsableWidth();
}

}  // namespace

// An empty clock makes PrintedAtText fall back to std::time.
void SetReportClock(ReportClock clock) { Clock() = std::move(clock); }

std::string PrintedAtText() {
  const std::time_t now = Clock() ? Clock()() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &local);
  return text;
}

// A half-pixel tolerance, as in ListReport::Fits: a span ending at usable + 0.4 counts as whole,
// one ending at usable + 0.6 is cut.
std::vector<std::string> CutColumnNames(const std::vector<ColumnSpan>& spans, int usableWidth) {
  std::vector<std::string> names;
  for (const ColumnSpan& span : spans) {
    if (span.Right > usableWidth + 0.5) names.push_back(span.Name);
  }
  return names;
}

// The rightmost span end is the width needed. The first hint applies only when the current paper
// is narrower than A4 landscape and the columns fit that width. The second applies when the paper
// is narrower than A3 landscape and the columns fit there. Otherwise the message says that no
// paper holds them. On A4 landscape already, only the A3 landscape check remains.
std::string CutColumnsNotice(const std::vector<ColumnSpan>& spans, const ListReportPaper& paper) {
  const int usable = ListReportPageSetup(paper).UsableWidth();
  const std::vector<std::string> cut = CutColumnNames(spans, usable);
  if (cut.empty()) return {};
  std::string names;
  for (const std::string& name : cut) names += (names.empty() ? "" : ", ") + name;
  double needed = 0;
  for (const ColumnSpan& span : spans) needed = std::max(needed, span.Right);
  // The larger papers of the dialog: A4 landscape is as wide as A3 portrait.
  const int wide = UsableWidthOf(PaperCodeA4, true);
  const int widest = UsableWidthOf(PaperCodeA3, true);
  const MessageKey* hint = &SNoCabenA3;
  if (usable < wide && needed <= wide + 0.5) {
    hint = &SCabenHorizontalOA3;
  } else if (usable < widest && needed <= widest + 0.5) {
    hint = &SCabenA3Horizontal;
  }
  return FormatMessage(SColumnasCortadas, names) + " " + MessageText(*hint);
}

// Each line is measured with a trailing blank, as NeededWidth measures. Runs of blanks give empty
// words, which are skipped.
std::vector<std::string> WrappedLines(TextMeasurer& measurer, const std::string& text, const FontSpec& font,
                                      double width) {
  const auto fits = [&](const std::string& line) { return measurer.TextWidth(font, line + ' ') <= width; };
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    std::string word = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    at = blank == std::string::npos ? text.size() : blank + 1;
    if (word.empty()) continue;
    // A word joins the current line while the two still fit together. Otherwise the line is
    // flushed and the word starts the next one.
    if (!line.empty() && fits(line + ' ' + word)) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // A word wider than the width alone goes on in the next line.
    while (!fits(word) && word.size() > 1) {
      // Takes the longest prefix that fits, one letter at least. If only two letters fit, "abcde"
      // becomes "ab" and "cd", and "e" starts the new line.
      std::size_t take = 1;
      while (take + 1 < word.size() && fits(word.substr(0, take + 1))) ++take;
      lines.push_back(word.substr(0, take));
      word.erase(0, take);
    }
    line = std::move(word);
  }
  // An empty text still yields one empty line, so callers never receive an empty vector.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

namespace {

// The width a text needs in the font with a blank after it (the next
// column's text starts a space away at least); a text of several lines
// by its widest.
double NeededWidth(TextMeasurer& measurer, const std::string& text, const FontSpec& font) {
  // substr with npos - at takes the rest of the text, so the last line needs no special case. A
  // text ending in a line feed measures a final blank-only line.
  double widest = 0;
  std::size_t at = 0;
  do {
    const std::size_t end = text.find('\n', at);
    widest = std::max(widest, measurer.TextWidth(font, text.substr(at, end - at) + ' '));
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
  return widest;
}

// The font a point smaller at a time, down to `smallest`, until the text
// fits the width.
FontSpec ShrunkFont(TextMeasurer& measurer, const std::string& text, const FontSpec& font, double width,
                    int smallest) {
  // Stops at `smallest` even when the text is still too wide. A font already at or below it is
  // returned unchanged.
  FontSpec fitted = font;
  while (NeededWidth(measurer, text, fitted) > width && fitted.Points > smallest) --fitted.Points;
  return fitted;
}

// A line cut after its last whole letter that fits the width as
// NeededWidth measures it; one letter at least.
std::string CutLine(TextMeasurer& measurer, std::string line, const FontSpec& font, double width) {
  while (line.size() > 1 && NeededWidth(measurer, line, font) > width) line.pop_back();
  while (line.size() > 1 && line.back() == ' ') line.pop_back();
  return line;
}

// The text's item in the fitted font, its foot where the font's own would
// stand.
ReportItem ItemWithFoot(TextMeasurer& measurer, Rect box, std::string text, const FontSpec& font,
                        const FontSpec& fitted) {
  // Moves the top down by the height lost, so the smaller text rests on the same foot. If the font
  // is 15 high and the fitted one 13, the top drops 2 and the height shrinks by 2, never below 0.
  const double drop = measurer.TextHeight(font) - measurer.TextHeight(fitted);
  if (drop > 0) {
    box.Top += drop;
    box.Height = std::max(box.Height - drop, 0.0);
  }
  return TextItem(box, std::move(text), fitted);
}

// Where a heading may break between two words: at a blank, which goes, or
// after a "~" or "-" that joins them, which stays on the upper line.
bool BreaksAfter(const std::string& text, std::size_t at, std::size_t& resume) {
  // Position `at` lies between text[at-1] and text[at]. At a run of blanks only the first blank
  // breaks, and resume may still land on a blank, which callers reject. For "Hora~Fin", at 5 gives
  // upper "Hora~" and lower "Fin".
  if (at == 0 || at >= text.size()) return false;
  if (text[at] == ' ') {
    resume = at + 1;
    return text[at - 1] != ' ';
  }
  resume = at;
  return (text[at - 1] == '~' || text[at - 1] == '-') && text[at] != ' ';
}

}  // namespace

// A text with a line feed is measured by its widest line only. Otherwise each usable break is
// tried, and the narrowest larger half wins over the one-line width.
double HeadingWidth(TextMeasurer& measurer, const std::string& text, const FontSpec& font) {
  double width = NeededWidth(measurer, text, font);
  if (text.find('\n') != std::string::npos) return width;
  for (std::size_t at = 1, resume = 0; at < text.size(); ++at) {
    if (!BreaksAfter(text, at, resume) || resume >= text.size() || text[resume] == ' ') continue;
    width = std::min(width, std::max(NeededWidth(measurer, text.substr(0, at), font),
                                     NeededWidth(measurer, text.substr(resume), font)));
  }
  return width;
}

// On ties in the needed width the earlier caption is kept. An empty list gives an empty string.
std::string HeadingCaption(TextMeasurer& measurer, const std::vector<std::string>& captions, const FontSpec& font,
                           double width) {
  const std::string* least = nullptr;
  double leastWidth = 0;
  for (const std::string& caption : captions) {
    const double needed = HeadingWidth(measurer, caption, font);
    if (needed <= width) return caption;
    if (!least || needed < leastWidth) {
      least = &caption;
      leastWidth = needed;
    }
  }
  return least ? *least : std::string();
}

// When the smallest font still overflows, each line is cut on its own and the lines are joined
// again with line feeds.
ReportItem FittedTextItem(TextMeasurer& measurer, Rect box, std::string text, const FontSpec& font,
                          int smallestPoints) {
  const FontSpec fitted = ShrunkFont(measurer, text, font, box.Width, std::min(smallestPoints, font.Points));
  if (NeededWidth(measurer, text, fitted) > box.Width) {
    std::string cut;
    std::size_t at = 0;
    do {
      const std::size_t end = text.find('\n', at);
      if (at > 0) cut += '\n';
      cut += CutLine(measurer, text.substr(at, end - at), fitted, box.Width);
      at = end == std::string::npos ? end : end + 1;
    } while (at != std::string::npos);
    text = std::move(cut);
  }
  return ItemWithFoot(measurer, box, std::move(text), font, fitted);
}

ReportItem FittedHeadingItem(TextMeasurer& measurer, Rect box, std::string text, const FontSpec& font,
                             int valuePoints, double rise) {
  // A floor above the heading's own size is lowered to that size, and one below 1 is raised to 1.
  const int smallest = std::clamp(valuePoints, 1, std::max(font.Points, 1));
  const FontSpec fitted = ShrunkFont(measurer, text, font, box.Width, smallest);
  if (NeededWidth(measurer, text, fitted) <= box.Width) {
    return ItemWithFoot(measurer, box, std::move(text), font, fitted);
  }
  const double lineHeight = measurer.TextHeight(fitted);
  // Two lines are tried only when the room above the box holds a whole line of the fitted font and
  // the text has no line feed of its own.
  if (rise >= lineHeight && text.find('\n') == std::string::npos) {
    // Two lines, broken between words where both fit and the wider of them
    // is narrowest.
    std::string first, second;
    // Starting at the box width admits only breaks where both halves fit. Because equal widths
    // replace the choice, a later break wins a tie.
    double narrowest = box.Width;
    for (std::size_t at = 1, resume = 0; at < text.size(); ++at) {
      if (!BreaksAfter(text, at, resume)) continue;
      std::string upper = text.substr(0, at);
      std::string lower = text.substr(resume);
      if (lower.empty() || lower.front() == ' ') continue;
      const double width = std::max(NeededWidth(measurer, upper, fitted), NeededWidth(measurer, lower, fitted));
      if (width > narrowest) continue;
      narrowest = width;
      first = std::move(upper);
      second = std::move(lower);
    }
    if (!first.empty()) {
      // The two-line box keeps the foot of the one-line text, so the upper line rises into the
      // room above the box.
      const double foot = box.Top + measurer.TextHeight(font);
      ReportItem item =
          TextItem({box.Left, foot - 2 * lineHeight, box.Width, 2 * lineHeight}, first + '\n' + second, fitted);
      item.WordWrap = true;
      return item;
    }
  }
  // The fallback keeps only the first line; find returns npos when there is none, and the min then
  // keeps the whole text.
  text.erase(std::min(text.size(), text.find('\n')));
  return ItemWithFoot(measurer, box, CutLine(measurer, std::move(text), fitted, box.Width), font, fitted);
}

std::string FittingCaption(TextMeasurer& measurer, const std::vector<std::string>& captions, const FontSpec& font,
                           double width) {
  const std::string* narrowest = nullptr;
  double narrowestWidth = 0;
  for (const std::string& caption : captions) {
    // Unlike HeadingCaption, this allows one line only, measured with a trailing blank.
    const double needed = measurer.TextWidth(font, caption + ' ');
    if (needed <= width) return caption;
    if (!narrowest || needed < narrowestWidth) {
      narrowest = &caption;
      narrowestWidth = needed;
    }
  }
  return narrowest ? *narrowest : std::string();
}

const ColumnDisplay* FindDisplay(const std::vector<ColumnDisplay>& displays, std::string_view field) {
  for (const ColumnDisplay& display : displays) {
    // Returns the first match, compared without regard to case in Windows-1252.
    if (platform::EqualsNoCaseCp1252(display.Field, field)) return &display;
  }
  return nullptr;
}

// The text is looked up into a 500-character buffer on the stack.
std::string ReportWord(const char* key, const char* spanish) {
  char buffer[500];
  return LookupMessage(key, spanish, std::span<char>(buffer));
}

std::string WithoutTilde(std::string_view text) {
  std::string result(text);
  // Only the first "~" is removed: "Hora~Fin" becomes "HoraFin".
  if (const std::size_t tilde = result.find('~'); tilde != std::string::npos) result.erase(tilde, 1);
  return result;
}

// A null, closed or empty table has no rows.
bool TableHasRows(const dbase::Table* table) { return table && table->Active() && !table->IsEmpty(); }

// Works on a row index, not the table cursor. On false, `row` is left as it was.
bool NextTableRow(const dbase::Table* table, int& row) {
  if (!TableHasRows(table) || row + 1 >= table->RowCount()) return false;
  ++row;
  return true;
}

// Keeps references, so the setting and the measurer must outlive the report.
ListReport::ListReport(const ListReportSetting& setting, TextMeasurer& measurer)
    : measurer_(measurer), setting_(setting) {}

// The notice, titles and spans are reset so that Prepare can be run again for another paper. The
// letter measures come before SetHeader and Build, which use them. LayOutNotice must run last,
// because it reads the spans Build recorded.
void ListReport::Prepare(const ListReportPaper& paper) {
  paper_ = paper;
  notice_.clear();
  noticeLines_.clear();
  page_ = ListReportPageSetup(paper);
  usableWidth_ = page_.UsableWidth();
  letterHeight_ = measurer_.TextHeight(setting_.MainFont);
  letterWidth_ = measurer_.TextWidth(setting_.MainFont, "O");
  columnTitles_.clear();
  spans_.clear();
  SetHeader(99);
  Build();
  LayOutNotice();
}

// Notice lines start below the school's name and are wrapped to the width right of x 77.
void ListReport::LayOutNotice() {
  notice_ = CutColumnsNotice(spans_, paper_);
  constexpr double kLeft = 77;  // under the school's name, right of the logo
  const double lineHeight = measurer_.TextHeight(small_);
  double top = centreTop_ + letterHeight_ + 2;
  if (!notice_.empty()) {
    for (std::string& line : WrappedLines(measurer_, notice_, small_, usableWidth_ - kLeft)) {
      AddText(noticeLines_, {kLeft, top, usableWidth_ - kLeft, lineHeight}, std::move(line), small_);
      top += lineHeight;
    }
  }
  // The column titles stand below it, those under the logo below the logo
  // too; a header without them keeps clear of its line.
  double drop = columnTitles_.empty() && !notice_.empty() ? top + 2 - (headerHeight_ - 2) : 0;
  for (const ReportItem& item : columnTitles_) {
    drop = std::max(drop, top + 2 - item.Box.Top);
    if (!setting_.LogoPath.empty() && item.Box.Left < logo_.Right()) {
      drop = std::max(drop, logo_.Bottom() + 2 - item.Box.Top);
    }
  }
  if (drop <= 0) return;
  headerHeight_ += drop;
  for (ReportItem& item : columnTitles_) item.Box.Top += drop;
}

FontSpec ListReport::TitleFont() const {
  FontSpec font = setting_.MainFont;
  font.Style |= FontBold;
  return font;
}

// The school's name sits at 24 or lower, below a taller bold title with 3 above it and 2 beneath.
// The header keeps room for the name, a title row and 8 to spare. With letters 14 high and the
// name at 24, that is 60, so the default 99 stands.
void ListReport::SetHeader(double height, Rect logo) {
  // A large main font moves the school's name down, and the titles with it.
  centreTop_ = std::max(24.0, 3 + measurer_.TextHeight(TitleFont()) + 2);
  headerHeight_ = std::max(height, centreTop_ + 2 * letterHeight_ + 8);
  logo_ = logo;
}

// The page number is ignored: every page gets the same header.
bool ListReport::PageHeader(int, Band& band) {
  const FontSpec titleFont = TitleFont();
  const double titleHeight = measurer_.TextHeight(titleFont);
  band.Height = headerHeight_;
  if (!setting_.LogoPath.empty()) {
    ReportItem logo;
    logo.Kind = ItemKind::Image;
    logo.Box = logo_;
    // The logo is clipped to end 2 above the header's foot, and left out when nothing of it
    // remains.
    logo.Box.Height = std::min(logo.Box.Height, headerHeight_ - logo.Box.Top - 2);
    logo.ImagePath = setting_.LogoPath;
    if (logo.Box.Height > 0) band.Items.push_back(std::move(logo));
  }
  const double smallHeight = measurer_.TextHeight(small_);
  const auto add = [&](double left, double top, const std::string& text, const FontSpec& font, double height) {
    // Each box is the text's width rounded up plus 1. AddText cuts it at the usable width or drops
    // it beyond.
    AddText(band.Items, {left, top, std::ceil(measurer_.TextWidth(font, text)) + 1, height}, text, font);
  };
  add(77, 3, title_, titleFont, titleHeight);
  add(77, centreTop_, setting_.CentreName, setting_.MainFont, letterHeight_);
  add(377, 2, setting_.PrintedAt, small_, smallHeight);
  add(492, 1, ProductLabel, small_, smallHeight);
  band.Items.insert(band.Items.end(), noticeLines_.begin(), noticeLines_.end());
  band.Items.insert(band.Items.end(), columnTitles_.begin(), columnTitles_.end());
  // The bottom line is drawn last, at the header's final height.
  AddLine(band.Items, headerHeight_ - 1);
  return true;
}

bool ListReport::Fits(double left, double width) const { return left + width <= usableWidth_ + 0.5; }

// Unlike AddFittedText, a box that overflows is shortened to the edge and its text fitted, not
// left out.
bool ListReport::AddText(std::vector<ReportItem>& items, Rect box, std::string text, const FontSpec& font) const {
  if (box.Left >= usableWidth_) return false;
  if (Fits(box.Left, box.Width)) {
    items.push_back(TextItem(box, std::move(text), font));
  } else {
    box.Width = usableWidth_ - box.Left;
    items.push_back(FittedTextItem(measurer_, box, std::move(text), font));
  }
  return true;
}

bool ListReport::AddFittedText(std::vector<ReportItem>& items, Rect box, std::string text, const FontSpec& font,
                               int smallestPoints) const {
  if (!Fits(box.Left, box.Width)) return false;
  items.push_back(FittedTextItem(measurer_, box, std::move(text), font, smallestPoints));
  return true;
}

bool ListReport::AddHeading(std::vector<ReportItem>& items, const ReportItem& heading) const {
  if (!Fits(heading.Box.Left, heading.Box.Width)) return false;
  items.push_back(heading);
  return true;
}

void ListReport::AddHeaderText(Rect box, std::string text, const FontSpec& font, bool wordWrap) {
  // WordWrap is set only when the text was actually added. A text starting beyond the edge is
  // dropped without notice.
  if (AddText(columnTitles_, box, std::move(text), font) && wordWrap) columnTitles_.back().WordWrap = true;
}

// The rise is box.Top, so all the header above the title counts as room for an upper line.
// LayOutNotice later moves the titles down if that line meets the name or the notice.
bool ListReport::AddColumnTitle(Rect box, std::string text, const FontSpec& font, std::string name,
                                int valuePoints) {
  // The header grows for a title of two lines (LayOutNotice).
  ReportItem title =
      FittedHeadingItem(measurer_, box, text, font, valuePoints > 0 ? valuePoints : font.Points, box.Top);
  // The column is noted before the fit check, so a cut column still appears in the notice even
  // though no title is added.
  if (!NoteColumn(name.empty() ? std::move(text) : std::move(name), box.Left, box.Width)) return false;
  columnTitles_.push_back(std::move(title));
  return true;
}

void ListReport::FitHeadings(double left, std::vector<HeadedColumn>& columns, const FontSpec& font) const {
  double right = left;
  for (const HeadedColumn& column : columns) right += column.Width;
  double free = usableWidth_ - right;
  // The narrowest whole caption of each heading first, then its own.
  for (const bool own : {false, true}) {
    for (HeadedColumn& column : columns) {
      if (column.Fixed || column.Captions.empty() || free <= 0) continue;
      double needed = HeadingWidth(measurer_, column.Captions.front(), font);
      if (!own) {
        for (const std::string& caption : column.Captions) {
          needed = std::min(needed, HeadingWidth(measurer_, caption, font));
        }
      }
      const double more = std::ceil(needed - column.Width);
      if (more <= 0 || more > free) continue;
      column.Width += more;
      free -= more;
    }
  }
  // A heading still cut never reads like one before it.
  std::vector<std::string> shown;
  for (HeadedColumn& column : columns) {
    std::string caption = HeadingCaption(measurer_, column.Captions, font, column.Width);
    std::string text = caption;
    // Fixed columns never enter this loop, so their cut captions are recorded as they stand.
    while (!column.Fixed && HeadingWidth(measurer_, caption, font) > column.Width) {
      text = CutLine(measurer_, caption, font, column.Width);
      if (std::find(shown.begin(), shown.end(), text) == shown.end()) break;
      // A letter more than it shows.
      std::size_t letters = text.size() + 1;
      while (letters < caption.size() && caption[letters - 1] == ' ') ++letters;
      column.Width = std::max(column.Width + 1, std::ceil(NeededWidth(measurer_, caption.substr(0, letters), font)));
      caption = HeadingCaption(measurer_, column.Captions, font, column.Width);
      text = caption;
    }
    shown.push_back(std::move(text));
  }
}

// The span is recorded whether or not it fits, which is how the notice learns of the columns left
// out.
bool ListReport::NoteColumn(std::string name, double left, double width) {
  spans_.push_back({std::move(name), left, left + width});
  return Fits(left, width);
}

// A black filled shape 1 high across the usable width, with no pen.
void ListReport::AddLine(std::vector<ReportItem>& items, double top) const {
  ReportItem line;
  line.Kind = ItemKind::Shape;
  line.Box = {0, top, static_cast<double>(usableWidth_), 1};
  line.BrushColour = Black;
  line.Pen = PenStyle::None;
  items.push_back(std::move(line));
}

ReportDocument RunListReport(ListReport& report) {
  ReportDocument document = Paginate(report, report.Page());
  document.Title = report.Title();
  // A report with no pages carries no notice.
  if (!document.Pages.empty()) document.Notice = report.Notice();
  return document;
}

}  // namespace report
