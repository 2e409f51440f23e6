#include "reports/rules/structure_reports.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/model/message_lookup.h"
#include "reports/rules/report_words.h"
#include "storage/data_module.h"

namespace report {

namespace {

const MessageKey SConexionFlex("SConexionFlex", "Conexi\xF3n flexible");

// Headings and the lines' texts of both reports are 8 points, the
// master's own line 9: a text too long for its column is cut at that
// size, not made smaller than the others.
const FontSpec kDetailFont{"Arial", 8, 0, Black};
const FontSpec kMasterFont{"Arial", 9, 0, Black};

void OpenOn(dbase::Table& table, const char* file, const std::string& index) {
  table.SetDatabaseName(DatabaseRozedu);
  table.SetTableName(file);
  table.SetIndexName(index);
  table.Open();
}

// The right edge of column c of a row of columns starting at `lefts`: the
// next one's left, the last one `lastWidth` wide.
template <std::size_t N>
double WidthAt(const double (&lefts)[N], std::size_t c, double lastWidth) {
  return c + 1 < N ? lefts[c + 1] - lefts[c] - 1 : lastWidth;
}

// A heading's captions (its own, then the shorter ones the reports give
// the same column) and where it stands.
struct HeadingCaptions {
  std::vector<std::string> Captions;
  double Left;
};

// The headings at `top` of a block's band, each reaching to the next, with
// the first of its captions that fits there, fitted to it at the size of
// the lines' texts (on two lines where `rise` holds the upper one); each
// noted as a column of the page by its own name whole.
std::vector<DetailColumn> Headings(const std::vector<HeadingCaptions>& headings, double lastWidth, double top,
                                   double rise, TextMeasurer& measurer,
                                   const std::function<void(const DetailColumn&)>& note) {
  std::vector<DetailColumn> columns;
  const double height = measurer.TextHeight(kDetailFont);
  for (std::size_t c = 0; c < headings.size(); ++c) {
    const double left = headings[c].Left;
    const double width = c + 1 < headings.size() ? headings[c + 1].Left - left - 1 : lastWidth;
    const std::string caption = FittingCaption(measurer, headings[c].Captions, kDetailFont, width);
    ReportItem item =
        FittedHeadingItem(measurer, {left, top, width, height}, caption, kDetailFont, kDetailFont.Points, rise);
    columns.push_back({headings[c].Captions.front(), left, width, std::move(item)});
    note(columns.back());
  }
  return columns;
}

}  // namespace

// --- TFormConexPrint -----------------------------------------------------

namespace {

// The fields of a connection's lines, under the headings.
constexpr const char* kConnectionFields[] = {"N",    "ASIG", "GRUP", "PROF",     "AULA0",    "NALUM",  "NHORAS",
                                             "SESI", "TIPO", "NCON", "NCONFLEX", "NIVELCON", "SESICON"};
constexpr double kConnectionLefts[] = {1, 38, 122, 207, 292, 377, 408, 432, 504, 517, 550, 593, 638};

}  // namespace

TFormConexPrint::TFormConexPrint(const ListReportSetting& setting, TextMeasurer& measurer)
    : ListReport(setting, measurer) {
  OpenOn(connections_, "conex.dbf", "ABREV");
  OpenOn(lines_, "asig.dbf", "NCON");
  OpenOn(flexibleLines_, "asig.dbf", "NCONFLEX");
}

TFormConexPrint::~TFormConexPrint() = default;

std::string TFormConexPrint::KindText(bool flexible) {
  return MessageText(flexible ? SConexionFlex : words::SConexion) + " n\xBA:";
}

void TFormConexPrint::Build() {
  title_ = ReportWord("SConexiones", "Conexi\xF3nes");
  SetHeader(76, {0, 0, 65, 73});
  connection_ = -1;
  line_ = -1;
  shownLines_ = nullptr;
  const std::string con = MessageText(words::SCon);
  // The number of pupils falls back on the data list's word for it.
  const std::vector<std::string> texts[] = {
      {MessageText(words::SNum)},
      {ReportWord("SAsig", "Asig")},
      {ReportWord("SGrup", "Grup")},
      {ReportWord("SProf", "Prof")},
      {MessageText(words::SAula)},
      {"NALUM", MessageText(words::SAlum)},
      {"N\xBAH"},
      {MessageText(words::SSesiones)},
      {"TIPO"},
      {con},
      {con + MessageText(words::SFlex)},
      {MessageText(words::SNiv) + con},
      // Apart from the sessions' own heading.
      {MessageText(words::SSesiones) + con},
  };
  std::vector<HeadingCaptions> headings;
  for (std::size_t c = 0; c < std::size(kConnectionLefts); ++c) headings.push_back({texts[c], kConnectionLefts[c]});
  // A heading may take two lines up to the foot of the block's name.
  const double top = 55 - measurer_.TextHeight(kDetailFont) - 4;
  headings_ = Headings(headings, 80, top, top - 11 - measurer_.TextHeight(kMasterFont), measurer_,
                       [this](const DetailColumn& column) { NoteColumn(column.Name, column.Left, column.Width); });
}

bool TFormConexPrint::DetailNeedData() { return NextTableRow(&connections_, connection_); }

bool TFormConexPrint::DetailBeforePrint(Band& band) {
  const dbase::RecordView record = connections_.RowData(connection_);
  const std::string abbrev = record.Text("ABREV");
  // Only a number the model has a connection for is looked up; another
  // prints its block without lines.
  const long long number = record.Integer("ABREV");
  const ConnectionRecord* connection =
      number >= 0 && number < ConnectionCapacity ? Model().GetConnection(static_cast<int>(number)) : nullptr;
  const bool flexible = connection && connection->ConnectionKind != 0;
  shownLines_ = connection ? (flexible ? &flexibleLines_ : &lines_) : nullptr;
  if (shownLines_) shownLines_->SetRange(abbrev, abbrev);
  line_ = -1;

  band.Height = 55;
  const double masterHeight = measurer_.TextHeight(kMasterFont);
  AddFittedText(band.Items, {6, 11, 140, masterHeight}, KindText(flexible), kMasterFont, kMasterFont.Points);
  AddFittedText(band.Items, {148, 11, 60, masterHeight}, abbrev, kMasterFont, kMasterFont.Points);
  for (const DetailColumn& column : headings_) AddHeading(band.Items, column.Item);
  return true;
}

bool TFormConexPrint::SubDetailNeedData() { return NextTableRow(shownLines_, line_); }

bool TFormConexPrint::SubDetailBeforePrint(Band& band) {
  band.Height = 25;
  const dbase::RecordView record = shownLines_->RowData(line_);
  const double height = measurer_.TextHeight(kDetailFont);
  for (std::size_t c = 0; c < std::size(kConnectionFields); ++c) {
    AddFittedText(band.Items, {kConnectionLefts[c], 4, WidthAt(kConnectionLefts, c, 80), height},
                  record.Text(kConnectionFields[c]), kDetailFont, kDetailFont.Points);
  }
  return true;
}

// --- TFormEstructPr ------------------------------------------------------

namespace {

// The last heading of an entity's lines reaches this far.
constexpr double kLastLineWidth = 100;

const char* EntityFile(EntityTable kind) {
  switch (kind) {
    case EntityTable::Groups: return "Grup.dbf";
    case EntityTable::Rooms: return "Aula.dbf";
    case EntityTable::Teachers: break;
  }
  return "Prof.dbf";
}

// The entity's field of a subject line: its first room for a room.
const char* LineIndex(EntityTable kind) {
  switch (kind) {
    case EntityTable::Groups: return "GRUP";
    case EntityTable::Rooms: return "AULA0";
    case EntityTable::Teachers: break;
  }
  return "PROF";
}

}  // namespace

TFormEstructPr::TFormEstructPr(EntityTable kind, const std::string& order, const ListReportSetting& setting,
                               TextMeasurer& measurer)
    : ListReport(setting, measurer), kind_(kind) {
  OpenOn(entities_, EntityFile(kind), order);
  OpenOn(lines_, "asig.dbf", LineIndex(kind));
  dbase::Table names("Table3");
  OpenOn(names, "NomAsg.dbf", "ABREV");
  // The first of a repeated abbreviation, as a search in the index finds it.
  for (int row = 0; row < names.RowCount(); ++row) {
    const dbase::RecordView record = names.RowData(row);
    subjectNames_.try_emplace(record.Text("ABREV"), record.Text("NOMBRE"));
  }
}

TFormEstructPr::~TFormEstructPr() = default;

void TFormEstructPr::Build() {
  const MessageKey* titles[] = {&words::SListaGrup, &words::SListaProf, &words::SListaAulas};
  title_ = MessageText(*titles[static_cast<int>(kind_)]);
  SetHeader(59, {0, 2, 54, 55});
  entity_ = -1;
  line_ = -1;
  // Over NCONFLEX its own name; the level word goes over NIVELCON. Where
  // the design's heading does not fit its column, the word another list
  // gives the same column.
  const std::string con = MessageText(words::SCon);
  std::vector<HeadingCaptions> headings = {
      {{MessageText(words::SNum)}, 3},
      {{ReportWord("SAsig", "Asig.")}, 35},
      {{MessageText(words::SGrupo)}, 229},
      {{ReportWord("SProf", "Prof.")}, 326},
      {{MessageText(words::SAula)}, 428},
      {{"N\xBAH"}, 614},
      {{MessageText(words::SSesiones)}, 639},
      {{"NALUM", MessageText(words::SAlum)}, 762},
      {{"TIPO"}, 787},
      {{"NCon", con}, 801},
      {{"NConFlex", con + MessageText(words::SFlex)}, 834},
      {{MessageText(words::SNivel)}, 879},
      {{MessageText(words::SSesiones) + con}, 925},
  };
  // Where the paper has room, the columns widen for their headings; the
  // lines' values stand under them.
  std::vector<HeadedColumn> widths;
  for (std::size_t c = 0; c < headings.size(); ++c) {
    // A pixel apart.
    const double width = c + 1 < headings.size() ? headings[c + 1].Left - headings[c].Left - 1 : kLastLineWidth;
    widths.push_back({width, headings[c].Captions, false});
  }
  FitHeadings(headings.front().Left + widths.size() - 1, widths, kDetailFont);
  double left = headings.front().Left;
  for (std::size_t c = 0; c < headings.size(); ++c) {
    headings[c].Left = left;
    left += widths[c].Width + 1;
  }
  headings_ = Headings(headings, widths.back().Width, 27, 0, measurer_,
                       [this](const DetailColumn& column) { NoteColumn(column.Name, column.Left, column.Width); });
}

bool TFormEstructPr::DetailNeedData() { return NextTableRow(&entities_, entity_); }

bool TFormEstructPr::DetailBeforePrint(Band& band) {
  const dbase::RecordView record = entities_.RowData(entity_);
  const std::string abbrev = record.Text("ABREV");
  lines_.SetRange(abbrev, abbrev);
  line_ = -1;

  band.Height = 45;
  band.Break = BreakBefore::NewPage;
  const std::string name = kind_ == EntityTable::Groups ? record.Text("TURNO") + "  " + record.Text("NIVEL") + "  " +
                                                              record.Text("CURSO") + "  " + record.Text("GRUPO")
                                                        : record.Text("NOMBRE");
  const double masterHeight = measurer_.TextHeight(kMasterFont);
  AddFittedText(band.Items, {8, 8, 118, masterHeight}, abbrev, kMasterFont, kMasterFont.Points);
  AddFittedText(band.Items, {128, 6, usableWidth_ - 128.0, masterHeight}, name, kMasterFont, kMasterFont.Points);
  for (const DetailColumn& column : headings_) AddHeading(band.Items, column.Item);
  return true;
}

bool TFormEstructPr::SubDetailNeedData() { return NextTableRow(&lines_, line_); }

bool TFormEstructPr::SubDetailBeforePrint(Band& band) {
  band.Height = 24;
  const dbase::RecordView record = lines_.RowData(line_);
  const auto found = subjectNames_.find(record.Text("ASIG"));
  // The rooms as the design joins them: a blank after the first and the
  // second only.
  const std::string rooms = record.Text("AULA0") + " " + record.Text("AULA1") + " " + record.Text("AULA2") +
                            record.Text("AULA3") + record.Text("AULA4");
  // Under each heading its value: the line's number, its subject's name
  // and the line's fields.
  const std::string texts[] = {
      record.Text("N"),
      found != subjectNames_.end() ? found->second : std::string(),
      record.Text("GRUP"),
      record.Text("PROF"),
      rooms,
      record.Text("NHORAS"),
      record.Text("SESI"),
      record.Text("NALUM"),
      record.Text("TIPO"),
      record.Text("NCON"),
      record.Text("NCONFLEX"),
      record.Text("NIVELCON"),
      record.Text("SESICON"),
  };
  const double height = measurer_.TextHeight(kDetailFont);
  for (std::size_t c = 0; c < std::size(texts) && c < headings_.size(); ++c) {
    const DetailColumn& column = headings_[c];
    AddFittedText(band.Items, {column.Left, 4, column.Width, height}, texts[c], kDetailFont, kDetailFont.Points);
  }
  return true;
}

}  // namespace report
