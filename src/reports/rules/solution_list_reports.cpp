/*
 * Prints the solution window's lists from the tables their pages filled. SessionListOfKind pairs a
 * session list's title with its table, and TFormListasd prints that table in fourteen fixed
 * columns. TFormListasE builds its columns from the table's own fields and prints the teachers'
 * statistics or the free-hour grids. In both reports Build resets row_ and fills fields_ or
 * columns_, so it must run before DetailNeedData moves row_ through the table and
 * DetailBeforePrint writes that row's texts.
 */
#include "reports/rules/solution_list_reports.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "reports/rules/report_words.h"

namespace report {

namespace {

const MessageKey SSesSinColoc("SSesSinColoc", "Sesiones sin colocar");
const MessageKey SSesColocadas("SSesColocadas", "Sesiones colocadas");
const MessageKey SSesReasig("SSesReasig", "Sesiones reasignadas");
const MessageKey SSesMarcadas("SSesMarcadas", "Sesiones marcadas");
const MessageKey SSesFijadas("SSesFijadas", "Sesiones fijadas");
const MessageKey SSesNoPref("SSesNoPref", "Sesiones que no cumplen preferencias");
const MessageKey SSesNoProhib("SSesNoProhib", "Sesiones que no cumplen prohibiciones");
const MessageKey SSesNoAlter("SSesNoAlter", "Sesiones que no cumplen alternancia");
const MessageKey SInfoProf("SInfoProf", "Informe de horarios de profesores");
const MessageKey SProfDisp("SProfDisp", "Disponibilidad de horas de profesores");
const MessageKey SAulasDisp("SAulasDisp", "Disponibilidad de horas de aulas");

// The titles of the eight lists of sessions, in the order of their tabs.
const MessageKey* const kSessionListTitles[] = {&SSesSinColoc, &SSesColocadas, &SSesFijadas, &SSesMarcadas,
                                                &SSesReasig,   &SSesNoProhib,  &SSesNoPref,  &SSesNoAlter};

// The fourteen columns of a list of sessions: the field and the place of
// its text in the detail band. The band is 718 pixels wide, A4 upright:
// the day and hour end at its edge, so that the upright page cuts nothing.
struct SessionColumn {
  const char* Field;
  double Left;
  double Width;
};
// The size of the sessions' texts, below the main font's headings.
constexpr int kSessionValuePoints = 7;
// Indexed in the same order as SessionHeadings and fields_, so the three must keep the same order.
const SessionColumn kSessionColumns[] = {
    {"NUM", 2, 41},     {"ASIG", 43, 55},    {"PROF", 97, 55},      {"PROFR", 152, 55},  {"GRUP", 207, 55},
    {"GRUPR", 262, 55}, {"AULA", 317, 55},   {"AULAR", 372, 55},    {"SESION", 426, 41}, {"TIPO", 474, 41},
    {"CON", 522, 41},   {"CONFLEX", 573, 41}, {"NIVELCON", 618, 28}, {"DIAHORA", 654, 64},
};

// The headings over them, built from their words as the design joins
// them: the reassignments with a "~" printed as it is. The connection's
// falls back on the shorter words the other lists title it with.
std::vector<std::vector<std::string>> SessionHeadings() {
  const std::string prof = ReportWord("SProf", "Prof.");
  const std::string grup = ReportWord("SGrup", "Grup.");
  const std::string aula = MessageText(words::SAula);
  const std::string reasig = "~" + MessageText(words::SReasig);
  return {
      {MessageText(words::SNum)},
      {ReportWord("SAsig", "Asig.")},
      {prof},
      {prof + reasig},
      {grup},
      {grup + reasig},
      {aula},
      {aula + reasig},
      {MessageText(words::SSesiones)},
      {MessageText(words::STipo)},
      {MessageText(words::SConexion), MessageText(words::SConex), MessageText(words::SCon)},
      {MessageText(words::SCon) + MessageText(words::SFlex)},
      {MessageText(words::SNivel)},
      {ReportWord("SDia", "Dia") + " (" + MessageText(words::SHora) + ")"},
  };
}

// A letter's position is its day number: DayHourOfLabel subtracts the array's start, so 'X' gives
// 2.
constexpr char kDayLetters[] = "LMXJVSD";

// At least 20 pixels: a letter height of 12 gives 20, one of 18 gives 22.
double DetailHeight(double letterHeight) { return std::max(20.0, letterHeight + 4); }

}  // namespace

std::optional<SessionList> SessionListOfKind(std::string_view kind) {
  const std::optional<ReportTab> tab = ReportTabOfKind(kind);
  // Lists that are not session lists, and unknown kinds, give nothing.
  if (!tab || !ListsSessions(*tab)) return std::nullopt;
  // The tab's underlying value indexes kSessionListTitles, so the session tabs must keep the order
  // of the titles.
  return SessionList{MessageText(*kSessionListTitles[static_cast<int>(*tab)]), ReportTable(*tab)};
}

// --- TFormListasd --------------------------------------------------------

TFormListasd::TFormListasd(const SessionList& list, const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer), list_(list) {}

bool TFormListasd::HasRows() const { return TableHasRows(list_.Table); }

void TFormListasd::Build() {
  title_ = list_.Title;
  SetHeader(114, {0, 1, 51, 55});
  row_ = -1;
  fields_.clear();
  const std::vector<std::vector<std::string>> headings = SessionHeadings();
  const std::size_t count = std::size(kSessionColumns);
  for (std::size_t c = 0; c < count; ++c) {
    const SessionColumn& column = kSessionColumns[c];
    // With an empty or missing table every index is -1, and DetailBeforePrint then prints no text.
    fields_.push_back(HasRows() ? list_.Table->FieldIndex(column.Field) : -1);
    // A heading reaches to the next column, whose own it would overlap,
    // and stops short of it.
    const double right = c + 1 < count ? kSessionColumns[c + 1].Left - 3 : column.Left + column.Width;
    // For ASIG at 43, PROF starts at 97, so the right edge is 94 and the width 51. The last
    // column, DIAHORA, ends at 654 + 64 = 718, the band's edge.
    const double width = right - column.Left;
    // The first of the heading's captions that fits the width is used, so the connection column
    // can fall back on its shorter words.
    AddColumnTitle({column.Left, TitleRowTop(), width, LetterHeight()},
                   FittingCaption(measurer_, headings[c], setting_.MainFont, width), setting_.MainFont, {},
                   kSessionValuePoints);
  }
}

bool TFormListasd::DetailNeedData() { return NextTableRow(list_.Table, row_); }

bool TFormListasd::DetailBeforePrint(Band& band) {
  const FontSpec font{"Arial", kSessionValuePoints, 0, Black};
  // Fixed height; the texts stand at 2 and are 16 high, so they fit inside it.
  band.Height = 20;
  const dbase::RecordView record = list_.Table->RowData(row_);
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    if (fields_[c] < 0) continue;
    const SessionColumn& column = kSessionColumns[c];
    AddFittedText(band.Items, {column.Left, 2, column.Width, 16}, record.Text(fields_[c]), font, font.Points);
  }
  return true;
}

// --- TFormListasE --------------------------------------------------------

std::optional<ReportTab> SolutionInfoTabOfPage(std::string_view page) {
  const std::optional<ReportTab> tab = ReportTabOfPage(page);
  if (!tab || ListsSessions(*tab)) return std::nullopt;
  return tab;
}

bool DayHourOfLabel(std::string_view label, int& day, int& hour, std::string& hourText) {
  if (label.empty()) return false;
  const char* letter = std::strchr(kDayLetters, std::toupper(static_cast<unsigned char>(label[0])));
  // strchr also finds the array's terminator, so an empty first character must be rejected here.
  if (!letter || *letter == '\0') return false;
  std::string_view rest = label.substr(1);
  if (!rest.empty() && rest.front() == '~') rest.remove_prefix(1);
  // At most two characters are read: "L123" gives hour 12, and the rest is ignored.
  hourText = std::string(rest.substr(0, 2));
  hour = 0;
  for (char c : hourText) {
    // On false, hour may already hold a partial value and day is left unset.
    if (c < '0' || c > '9') return false;
    hour = hour * 10 + (c - '0');
  }
  day = static_cast<int>(letter - kDayLetters);
  // "M~" leaves hourText empty and hour 0, so it is rejected. "L~12" gives day 0 and hour 12.
  return hour >= 1;
}

TFormListasE::TFormListasE(const SolutionInfoJob& job, const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer), job_(job) {}

bool TFormListasE::HasRows() const { return TableHasRows(job_.Table); }

void TFormListasE::Build() {
  // Any tab other than InfoProf and ProfDisp is titled as the rooms' list.
  title_ = MessageText(job_.Tab == ReportTab::InfoProf   ? SInfoProf
                       : job_.Tab == ReportTab::ProfDisp ? SProfDisp
                                                         : SAulasDisp);
  SetHeader(100, {0, 0, 63, 72});
  row_ = -1;
  columns_.clear();
  // The availability grids print small, a line under each row.
  font_ = Availability() ? FontSpec{"Arial", 8, 0, Black} : setting_.MainFont;
  // Without an open table the report keeps its title and font but has no columns.
  if (!job_.Table || !job_.Table->Active()) return;
  const FontSpec tiny{"Arial", 4, 0, Black};
  const double h = measurer_.TextHeight(tiny);
  const double W = LetterWidth();
  // Clamped so that day indexes stay inside kDayLetters and DayNames.
  const int days = std::clamp<int>(Model().Parameters.DaysPerWeek, 1, 7);
  const int hours = std::clamp<int>(Model().Parameters.HoursPerDay, 1, 20);
  // The columns in field order, the day and hour ones 8 pixels apart;
  // the others widened where the paper has room for their headings.
  struct Entry {
    int Field;
    bool Hour;
    int Day;
    int HourNumber;
    std::string HourText;
  };
  std::vector<Entry> entries;
  std::vector<HeadedColumn> headed;
  const std::vector<dbase::FieldDef>& fields = job_.Table->Fields();
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    const dbase::FieldDef& field = fields[static_cast<std::size_t>(f)];
    const ColumnDisplay* display = FindDisplay(job_.Displays, field.name);
    const std::string label = display && !display->Label.empty() ? display->Label : field.name;
    // The first three fields are always ordinary columns. In the free-hour grids, every later
    // field is read as a day and hour.
    if (f >= 3 && Availability()) {
      int day = 0, hour = 0;
      std::string hourText;
      // A title that is not a day and hour, or one beyond the model's week, gets no column at all.
      // With 5 days, "S3" (day 5) is dropped.
      if (!DayHourOfLabel(label, day, hour, hourText) || hour > hours || day >= days) continue;
      entries.push_back({f, true, day, hour, std::move(hourText)});
      headed.push_back({8, {}, true});
      continue;
    }
    // Names, then the statistics' figures.
    int characters = display && display->Width > 0 ? display->Width : field.width;
    // Statistics figures get 8 characters whatever their field width. Every column is capped at 20
    // characters, times the letter width.
    if (f >= 3) characters = 8;
    characters = std::min(characters, 20);
    // The name fields are headed with the common word for a name, not with their labels.
    const bool name = platform::EqualsNoCaseCp1252(field.name, "NOMPROF") ||
                      platform::EqualsNoCaseCp1252(field.name, "NOMAULA");
    entries.push_back({f, false, 0, 0, {}});
    headed.push_back({characters * W, {name ? MessageText(words::SNombre) : WithoutTilde(label)}, false});
  }
  // The columns start at x = 5. FitHeadings may widen them, and each one then starts where the
  // previous one ends, with no gap.
  double x = 5;
  FitHeadings(x, headed, font_);
  for (std::size_t c = 0; c < entries.size(); ++c) {
    const Entry& entry = entries[c];
    const double width = headed[c].Width;
    if (entry.Hour) {
      // Its mark stands within the 8 pixels up to the next hour's.
      const std::string day(DayNames[entry.Day]);
      // False when the paper's width leaves the column out. The column is still kept, marked as
      // not printed.
      const bool printed = NoteColumn(day + " " + entry.HourText, x, width);
      // The first hour of a day prints the day's name above the hour, on two tiny lines. Later
      // hours print only their number.
      if (printed && entry.HourNumber == 1) {
        AddHeaderText({x, HeaderHeight() - 2 * h - 2, 100, 2 * h}, day + "\n" + entry.HourText, tiny, true);
      } else if (printed) {
        AddHeaderText({x, HeaderHeight() - h - 2, 10, h}, entry.HourText, tiny);
      }
      columns_.push_back({entry.Field, x, width, true, printed});
    } else {
      const bool printed = AddColumnTitle({x, TitleRowTop(), width, LetterHeight()}, headed[c].Captions.front(), font_);
      columns_.push_back({entry.Field, x, width, false, printed});
    }
    x += width;
  }
}

bool TFormListasE::DetailNeedData() { return NextTableRow(job_.Table, row_); }

bool TFormListasE::DetailBeforePrint(Band& band) {
  const FontSpec hourFont{"Arial", 6, 0, Black};
  // The height follows the letter height, with a 20-pixel minimum.
  band.Height = DetailHeight(LetterHeight());
  const dbase::RecordView record = job_.Table->RowData(row_);
  for (const Column& column : columns_) {
    if (!column.Printed) continue;
    // The sizes the availability grids print at are their smallest.
    const FontSpec& font = column.Hour ? hourFont : font_;
    AddFittedText(band.Items, {column.Left, 2, column.Width, LetterHeight()}, record.Text(column.FieldIndex), font,
                  Availability() ? font.Points : SmallestReadablePoints);
  }
  // One pixel above the band's bottom, so each grid row is ruled off.
  if (Availability()) AddLine(band.Items, band.Height - 1);
  return true;
}

}  // namespace report
