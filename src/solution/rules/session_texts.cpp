/*
 * Builds the descriptions of the held session or free text from model records and keeps them in
 * the shared SessionTexts and ShownPosition, setting PlacingSession and PlacingFreeText as it
 * goes. TextosSesionActual and TextosTextoLibre fill those texts from a record. ValidarNombres and
 * BuscarSesion go the other way: they read the texts the user typed back into indices and search
 * the session table with them, so the texts must hold the criteria before a search. TextoPosicion
 * and SaltarConexion step through the session table by index. The three effective-entity helpers
 * turn any value at or above ToBeChosen into -1.
 */
#include "solution/rules/session_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/number_text.h"
#include "platform/user_interface.h"

// Written here by TextosSesionActual, BuscarSesion and TextoPosicion, and read back as the user's
// criteria by ValidarNombres and BuscarSesion.
SessionTextSet SessionTexts;
// Holds the cell of the record last described, which may itself be negative when that record is
// unplaced.
int32_t ShownPosition = -1;

namespace {

// Each key gives MessageText a name and a default text.
const MessageKey SDia("SDia", "D\xED" "a");
const MessageKey SHora("SHora", "Hora");
const MessageKey SSinColocar("SSinColocar", "Sin colocar");
const MessageKey SAula("SAula", "Aula");
const MessageKey SSes("SSes", "Ses");
const MessageKey STipo("STipo", "Tipo");
const MessageKey STexto("STexto", "Texto");
const MessageKey SEscriAsig("SEscriAsig", "Se debe escribir un nombre de asignatura.");
const MessageKey SAsigDesc("SAsigDesc", "Asignatura desconocida.");
const MessageKey SProfDesc("SProfDesc", "Profesor desconocido.");
const MessageKey SAulaDesc("SAulaDesc", "Aula desconocida.");
const MessageKey SSesDesc("SSesDesc", "Sesi\xF3n desconocida.");
const MessageKey SSesNoExiste("SSesNoExiste", "Esta sesi\xF3n no existe en los datos");
// The grids' title words "SAsig", "SGrup" and "SProf" are registered with
// their point where those titles are; the status line, without a language
// file, has its own words.

// The position text has room for 39 characters.
constexpr std::size_t kPositionLength = 39;
// The texts of a session: 10 characters each.
constexpr std::size_t kTextLength = 10;

// Cuts by bytes, which matches the single-byte texts; a text no longer than `length` comes back
// unchanged.
std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// The abbreviation of a record, as a text of its own; empty for none.
std::string Abbrev(EntityTable table, int32_t index) { return std::string(EntityAbbrev(table, index)); }

// An override index above LastOverrideValue counts as no reassignment. Any other index shows its
// abbreviation in parentheses: a group override abbreviated 1A gives "(1A)". An empty abbreviation
// gives nothing.
std::string Reassigned(EntityTable table, int32_t index) {
  if (index > LastOverrideValue) return {};
  const std::string abbrev = Abbrev(table, index);
  return abbrev.empty() ? std::string() : "(" + abbrev + ")";
}

// Every refusal of typed names uses this same box: AttentionTitle, a stop icon and a single OK
// button.
void ShowRefusal(const std::string& text) {
  platform::UI().ShowMessage(AttentionTitle, text, platform::MessageIcon::Stop, platform::MessageButtons::Ok);
}

// Only a real session has a subject line to look up. Callers must test for null before reading
// AULA.
const SubjectLineRecord* LineOf(const SessionRecord& s) {
  return IsRealSession(s) ? Model().GetSubjectLine(s.Line) : nullptr;
}

// A negative or too-large TeacherSubject gives null instead of indexing past the table.
const TeacherSubjectRecord* TeacherSubjectOf(const SessionRecord& s) {
  if (s.TeacherSubject < 0 || s.TeacherSubject >= TeacherSubjectCapacity) return nullptr;
  return &Model().TeacherSubjects[s.TeacherSubject];
}

}  // namespace

// Length, type and position are left as they are, so a cleared panel still shows the last length
// and position.
void ClearSessionNames() {
  SessionTextSet& texts = SessionTexts;
  for (std::string* text : {&texts.Subject, &texts.Teacher, &texts.Group, &texts.Room, &texts.TeacherHint,
                            &texts.RoomHint}) {
    text->clear();
  }
}

// Cell c lies on day c / perDay + 1 at hour (c % perDay + 2) * 0.5. With 16 cells a day, cell 19
// gives day 2 and hour (3 + 2) * 0.5 = 2.5. A negative cell, or a day of no cells (which would
// divide by zero), gives the unplaced text.
std::string PositionText(int cell) {
  const int perDay = CellsPerDay();
  if (cell < 0 || perDay <= 0) return Cut(MessageText(SSinColocar), kPositionLength);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%d", cell / perDay + 1);
  std::string text = MessageText(SDia) + ": " + numbers + ", " + MessageText(SHora) + ": ";
  return Cut(text + platform::FormatReal("%1.1f", (cell % perDay + 2) * 0.5), kPositionLength);
}

// Two cells make one hour. 4 cells give "2", 3 give "1" followed by HalfSign, and 1 gives HalfSign
// alone. Zero or a negative count gives an empty text.
std::string LengthText(int cells) {
  if (cells <= 0) return {};
  std::string text = cells / 2 > 0 ? std::to_string(cells / 2) : std::string();
  if (cells % 2 != 0) text += HalfSign;
  return text;
}

// Any index past LastReadableSession, or a session whose Line lies outside the subject-line table,
// empties every text and resets ShownPosition. Otherwise the session becomes PlacingSession. In
// both cases the held free text is reset. When no subject abbreviation results, both lines are
// returned empty.
SessionStatusTexts TextosSesionActual(int32_t session) {
  TimetableModel& model = Model();
  SessionTextSet& texts = SessionTexts;
  const SessionRecord* s = session >= 0 && session <= LastReadableSession() ? &model.Sessions[session] : nullptr;
  std::string groupOverride, teacherOverride, roomOverride;
  if (!s || s->Line < 0 || s->Line >= SubjectLineCapacity) {
    texts.Subject.clear();
    texts.Teacher.clear();
    texts.Group.clear();
    texts.Room.clear();
    texts.Length.clear();
    texts.Type.clear();
    texts.Position.clear();
    texts.TeacherHint.clear();
    texts.RoomHint.clear();
    ShownPosition = -1;
  } else {
    PlacingSession = session;
    texts.Subject = Cut(std::string(SubjectAbbrev(s->SubjectName)), kTextLength);
    // A teacher at or above ToBeChosen means the session has none of its own, so the chosen
    // teacher is shown instead. ToBeChosen itself also sets the "*" hint.
    texts.Teacher = Cut(Abbrev(EntityTable::Teachers, s->Teacher < ToBeChosen ? s->Teacher : s->ChosenTeacher),
                        kTextLength);
    texts.TeacherHint = s->Teacher == ToBeChosen ? "*" : "";
    texts.Group = Cut(Abbrev(EntityTable::Groups, s->Group), kTextLength);
    // Rooms follow the same rule as teachers: the chosen room stands in for one at or above
    // ToBeChosen.
    texts.Room = Cut(Abbrev(EntityTable::Rooms, s->Room < ToBeChosen ? s->Room : s->ChosenRoom), kTextLength);
    const SubjectLineRecord* line = LineOf(*s);
    // Only a room still to be chosen, on a real session, shows a hint: the first room pattern of
    // its subject line.
    texts.RoomHint = s->Room == ToBeChosen && line ? Cut(std::string(FieldText(line->AULA[0])), kTextLength) : "";
    // Overrides go only into the two lines and never into SessionTexts, so a later search does not
    // take them as criteria.
    groupOverride = Reassigned(EntityTable::Groups, s->GroupOverride);
    teacherOverride = Reassigned(EntityTable::Teachers, s->TeacherOverride);
    roomOverride = Reassigned(EntityTable::Rooms, s->RoomOverride);
    // BlockCount counts blocks of two cells, or of one cell in half-hour mode. So 3 blocks give 6
    // cells and "3" normally, but 3 cells and "1" plus HalfSign in half-hour mode.
    texts.Length = LengthText(s->BlockCount * (2 - (model.Parameters.HalfHourMode != 0 ? 1 : 0)));
    // The unsigned cast keeps Windows-1252 letters above 127 from comparing as negative. Any byte
    // at or below a blank, zero included, shows no type.
    texts.Type = static_cast<unsigned char>(s->Type) > ' ' ? std::string(1, s->Type) : std::string();
    texts.Position = PositionText(s->PlacedCell);
    ShownPosition = s->PlacedCell;
  }
  // Describing a session always drops a held free text, so at most one of the two is held.
  PlacingFreeText = FreeTextRecord{};
  EmptyFreeText(PlacingFreeText);

  SessionStatusTexts shown;
  // This also covers a valid session whose subject has no abbreviation.
  if (texts.Subject.empty()) return shown;
  shown.StatusLine = MessageText("SAsig", "Asig") + ": " + texts.Subject + "  " + MessageText("SGrup", "Grup") +
                     ": " + texts.Group + groupOverride + "  " + MessageText("SProf", "Prof") + ": " + texts.Teacher +
                     teacherOverride + "  " + MessageText(SAula) + ": " + texts.Room + roomOverride + "  " +
                     MessageText(SSes) + ": " + texts.Length + "  " + MessageText(STipo) + ": " + texts.Type + " (" +
                     texts.Position + ")";
  // The line feed before the position gives the panel label its second line.
  shown.PanelLine = texts.Subject + " " + texts.Group + groupOverride + " " + texts.Teacher + teacherOverride + " " +
                    texts.Room + roomOverride + "  " + texts.Length + "  " + texts.Type + "  \n" + texts.Position;
  return shown;
}

// Only the first of the text's lines stands for the whole text.
SessionStatusTexts FreeTextStatus(const FreeTextRecord& text) {
  const std::string group = Abbrev(EntityTable::Groups, text.GroupId);
  const std::string teacher = Abbrev(EntityTable::Teachers, text.TeacherId);
  const std::string room = Abbrev(EntityTable::Rooms, text.RoomId);
  const std::string first(FieldText(text.TextLines[0]));
  const std::string position = PositionText(text.Cell);
  SessionStatusTexts shown;
  shown.StatusLine = MessageText("SGrup", "Grup") + ": " + group + "  " + MessageText("SProf", "Prof") + ": " +
                     teacher + "  " + MessageText(SAula) + ": " + room + "  " + MessageText(STexto) + ": " + first +
                     "  (" + position + ")";
  shown.PanelLine = group + " " + teacher + " " + room + " " + first + " \n" + position;
  return shown;
}

// The held free text is a copy of the record. An unplaced free text still becomes held, with its
// position text, but both returned lines are empty.
SessionStatusTexts TextosTextoLibre(int32_t freeText) {
  const FreeTextRecord* text = Model().GetFreeText(freeText);
  if (!text || freeText >= FreeTextCapacity) {
    ShownPosition = -1;
    SessionTexts.Position.clear();
    return {};
  }
  PlacingSession = -1;
  PlacingFreeText = *text;
  ShownPosition = text->Cell;
  SessionTexts.Position = PositionText(text->Cell);
  if (ShownPosition < 0) return {};
  return FreeTextStatus(*text);
}

// A line counts as empty when its first byte is zero; bytes after it are not looked at.
bool FreeTextLinesEmpty(const FreeTextRecord& text) {
  for (const auto& line : text.TextLines) {
    if (line[0] != 0) return false;
  }
  return true;
}

// Scans no more than FreeTextCapacity slots, and no more than the vector holds. A slot is reused
// when its cell is FreeCell or all its lines are empty. Its bytes go to RecordBytes before it is
// emptied. Reusing slot 4 while FreeTextCount is 3 raises the count to 5.
int NuevoTextoLibre() {
  TimetableModel& model = Model();
  const int slots = std::min<int>(FreeTextCapacity, static_cast<int>(model.FreeTexts.size()));
  for (int k = 0; k < slots; ++k) {
    FreeTextRecord& text = model.FreeTexts[k];
    if (text.Cell != FreeCell && !FreeTextLinesEmpty(text)) continue;
    RecordBytes(text);
    EmptyFreeText(text);
    // The slots in use run from 0 to FreeTextCount - 1.
    if (model.FreeTextCount <= k) SetRecorded(model.FreeTextCount, k + 1);
    return k;
  }
  return -1;
}

// Stops at the first refusal, checking the subject first, then group, teacher and room. Empty
// group, teacher and room texts are skipped. Every output starts as NoEntry, so after a refusal
// the outputs not yet reached stay NoEntry.
int ValidarNombres(int32_t& subject, int32_t& group, int32_t& teacher, int32_t& room) {
  TimetableModel& model = Model();
  subject = group = teacher = room = NoEntry;
  if (SessionTexts.Subject.empty()) {
    ShowRefusal(MessageText(SEscriAsig));
    return 1;
  }
  subject = FindSubjectNameByAbbrev(SessionTexts.Subject, -1);
  if (subject == NoEntry) {
    ShowRefusal(MessageText(SAsigDesc));
    return 1;
  }
  // Binds each text to its table, output and refusal so the three checks share one loop. The
  // references stay valid because SessionTexts and the outputs outlive the loop.
  struct Named {
    const std::string& text;
    EntityTable table;
    int32_t& index;
    std::string refusal;
  };
  const Named named[] = {
      {SessionTexts.Group, EntityTable::Groups, group, "Grupo desconocido."},
      {SessionTexts.Teacher, EntityTable::Teachers, teacher, MessageText(SProfDesc)},
      {SessionTexts.Room, EntityTable::Rooms, room, MessageText(SAulaDesc)},
  };
  for (const Named& n : named) {
    if (n.text.empty()) continue;
    LookupCountRef = &model.Count(n.table);
    n.index = FindEntityByAbbrev(n.table, n.text, -1);
    if (n.index == NoEntry) {
      ShowRefusal(n.refusal);
      return 1;
    }
  }
  return 0;
}

// Takes its criteria only from SessionTexts: the names through ValidarNombres, the length through
// SessionLengthAt, and the first character of the type.
int BuscarSesion(int start) {
  TimetableModel& model = Model();
  int32_t subject = NoEntry, group = NoEntry, teacher = NoEntry, room = NoEntry;
  if (ValidarNombres(subject, group, teacher, room) != 0) {
    PlacingSession = -1;
    return -1;
  }
  const int length = SessionLengthAt(SessionTexts.Length, 0);
  // The number of cells in one block: 2, or 1 in half-hour mode.
  const int unit = 2 - (model.Parameters.HalfHourMode != 0 ? 1 : 0);
  const int count = LastReadableSession() + 1;
  if (start < 0) start = 0;

  // The subject must always match; group, teacher and room are tested only when given.
  const auto matches = [&](const SessionRecord& s) {
    if (s.SubjectName != subject) return false;
    if (group != NoEntry && s.Group != group) return false;
    if (teacher != NoEntry && s.Teacher != teacher) {
      // A teacher still to be chosen may turn out to be the one sought: one
      // of its subject's teachers, and not another one already chosen.
      const TeacherSubjectRecord* row = LineOf(s) ? TeacherSubjectOf(s) : nullptr;
      if (s.Teacher != ToBeChosen || !row) return false;
      const bool listed = std::find(std::begin(row->TeacherIndexes), std::end(row->TeacherIndexes), teacher) !=
                          std::end(row->TeacherIndexes);
      // The teacher sought must be listed in the row's TeacherIndexes. A teacher already chosen
      // (below ToBeChosen) must be the one sought; a session with none chosen yet passes.
      if (!listed || (s.ChosenTeacher < ToBeChosen && s.ChosenTeacher != teacher)) return false;
    }
    if (room != NoEntry && s.Room != room) {
      const SubjectLineRecord* line = LineOf(s);
      if (s.Room != ToBeChosen || !line) return false;
      // A room still to be chosen matches when the typed room text fits the line's first room
      // pattern; a MatchWildcard result of 0 rejects it.
      if (MatchWildcard(FieldText(line->AULA[0]), SessionTexts.Room, 0) == 0) return false;
    }
    // Length is compared only on a session with SplitPart and BlockPosition both 0; other sessions
    // pass on any length. A typed length of 4 cells matches 2 blocks in normal mode (2 * 2) but
    // not in half-hour mode (2 * 1).
    if (!SessionTexts.Length.empty() && s.SplitPart == 0 && s.BlockPosition == 0 && s.BlockCount * unit != length) {
      return false;
    }
    if (!SessionTexts.Type.empty() && s.Type != SessionTexts.Type[0]) return false;
    return true;
  };
  // Visits each index once, from start round to start - 1. With count 5 and start 3 the order is
  // 3, 4, 0, 1, 2.
  const auto walk = [&](bool unplacedOnly) {
    for (int step = 0; step < count; ++step) {
      const int i = (start + step) % count;
      const SessionRecord& s = model.Sessions[i];
      if (unplacedOnly && s.PlacedCell != NotPlaced) continue;
      if (matches(s)) return i;
    }
    return -1;
  };
  // From the first session an unplaced one comes first.
  int found = start == 0 ? walk(true) : -1;
  // Runs when the search starts later than 0, or when the unplaced pass found nothing. start is
  // reduced modulo count, so a start past the table wraps round. With no sessions there is nothing
  // to walk.
  if (found < 0 && count > 0) {
    start %= count;
    found = walk(false);
  }
  if (found < 0) {
    SessionTexts.Position = Cut(MessageText(SSesDesc), kPositionLength);
    platform::UI().ShowMessage(AttentionTitle, MessageText(SSesNoExiste), platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
    PlacingSession = -1;
    return -1;
  }
  PlacingSession = found;
  const SessionRecord& s = model.Sessions[found];
  // Only an unplaced session with a room still to be chosen is changed. Each ring member that has
  // the teacher sought (NoEntry when none was typed) and a room to be chosen gets ChosenRoom set.
  // It becomes the typed room, or NoEntry when no real room was typed, which overwrites any
  // earlier choice.
  if (s.Room == ToBeChosen && s.PlacedCell == NotPlaced) {
    // The room sought is the one the session will take, when it names one.
    const int32_t chosen = room >= 0 && room < ToBeChosen ? room : NoEntry;
    WalkRing(found, [&](int index) {
      SessionRecord& m = model.Sessions[index];
      if (m.Teacher == teacher && m.Room == ToBeChosen) m.ChosenRoom = chosen;
      return true;
    });
  }
  return found;
}

// A negative shown index starts the search at 0. When the search fails its message is still shown,
// and the shown index is used instead. For example, shown 7 with a match at 12 gives NextInRing of
// session 12.
int SearchedSession(int shown) {
  const int found = BuscarSesion(shown >= 0 ? shown : 0);
  if (found >= 0) shown = found;
  const SessionRecord* s = shown >= 0 && shown <= LastReadableSession() ? &Model().Sessions[shown] : nullptr;
  return s ? s->NextInRing : -1;
}

// Looks for the next block head (BlockPosition 0) of the same subject, wrapping round. The step
// runs from 1 to count, so the session itself comes last and can be its own answer. The group must
// match only when the session has one. The teacher must match only when the session's own or
// chosen teacher is below ToBeChosen; a candidate's chosen teacher also counts.
int TextoPosicion(int session) {
  TimetableModel& model = Model();
  if (session < 0) return session;
  const int count = LastReadableSession() + 1;
  if (session >= count) {
    PlacingSession = -1;
    SessionTexts.Position = Cut(MessageText(SSesDesc), kPositionLength);
    return PlacingSession;
  }
  const SessionRecord& a = model.Sessions[session];
  const int32_t teacher = a.Teacher == ToBeChosen ? a.ChosenTeacher : a.Teacher;
  const bool teacherGiven = teacher < ToBeChosen;
  PlacingSession = -1;
  for (int step = 1; step <= count; ++step) {
    const int i = (session + step) % count;
    const SessionRecord& s = model.Sessions[i];
    if (s.SubjectName != a.SubjectName || s.BlockPosition != 0) continue;
    if (a.Group != NoEntry && s.Group != a.Group) continue;
    if (teacherGiven && s.Teacher != teacher && !(s.Teacher == ToBeChosen && s.ChosenTeacher == teacher)) continue;
    PlacingSession = i;
    break;
  }
  if (PlacingSession < 0) {
    SessionTexts.Position = Cut(MessageText(SSesDesc), kPositionLength);
    return PlacingSession;
  }
  // Uses the same arithmetic as PositionText: day cell / perDay + 1, hour (cell % perDay + 2) *
  // 0.5.
  const int cell = model.Sessions[PlacingSession].PlacedCell;
  const int perDay = CellsPerDay();
  if (cell < 0 || perDay <= 0) {
    SessionTexts.Position = Cut(MessageText(SSinColocar), kPositionLength);
  } else {
    SessionTexts.Position = "Dia: " + std::to_string(cell / perDay + 1) +
                            ", Hora: " + platform::FormatReal("%1.1f", (cell % perDay + 2) * 0.5);
  }
  return PlacingSession;
}

// Walks down from n - 1 past each session whose subject line has the same NCON and whose
// PlacedCell equals that of session n. If sessions 9 and 8 share session 10's connection and cell
// but 7 does not, n = 10 gives 7. n = 0 gives -1. A session without a connection, or an n past the
// readable table, gives n - 1.
int SaltarConexion(int n) {
  if (n < 0) return n;
  const TimetableModel& model = Model();
  if (n - 1 < 0 || n > LastReadableSession()) return n - 1;
  const SessionRecord& s = model.Sessions[n];
  const SubjectLineRecord* line = IsRealSession(s) ? &model.SubjectLines[s.Line] : nullptr;
  if (!line || line->NCON == NoEntry) return n - 1;
  int i = n - 1;
  while (i >= 0) {
    const SessionRecord& below = model.Sessions[i];
    // IsRealSession is tested first, so SubjectLines is indexed only for real sessions.
    const bool sameConnection = IsRealSession(below) && model.SubjectLines[below.Line].NCON == line->NCON;
    if (!sameConnection || below.PlacedCell != s.PlacedCell) break;
    --i;
  }
  return i;
}

// EffectiveTeacher decides the precedence; any result at or above ToBeChosen becomes -1. Group and
// room below work the same way.
int32_t ProfEfectivo(const SessionRecord& session) {
  const int32_t teacher = EffectiveTeacher(session);
  return teacher < ToBeChosen ? teacher : -1;
}

int32_t GrupEfectivo(const SessionRecord& session) {
  const int32_t group = EffectiveGroup(session);
  return group < ToBeChosen ? group : -1;
}

int32_t AulaEfectiva(const SessionRecord& session) {
  const int32_t room = EffectiveRoom(session);
  return room < ToBeChosen ? room : -1;
}
