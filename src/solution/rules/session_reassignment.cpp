/*
 * Applies the three reassignment boxes to a session's override fields, one kind after another. For
 * each kind, ReassignSession resolves the box text with LookUp and collects the ring members that
 * take the value with Receivers. It skips the kind when all of them already hold that value, asks
 * about clashes with ClashesAccepted, and writes through SetLogged. TeacherText and GroupText name
 * the other member inside each question. LookUpReassignment and OverridesAre use the same lookup
 * and the same OverrideOf reading to test whether the overrides already match the boxes.
 */
#include "solution/rules/session_reassignment.h"

#include <string_view>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/user_interface.h"
#include "solution/rules/session_texts.h"

namespace {

const MessageKey SProfReasig(
    "SProfReasig",
    "El profesor reasignado tiene %s del grupo %s en esa misma sesi\xF3n.\n \xBF" "Efectuar el cambio?.");
const MessageKey SGrupReasig(
    "SGrupReasig",
    "El grupo reasignado tiene %s del profesor %s en esa misma sesi\xF3n.\n \xBF" "Efectuar el cambio?.");
const MessageKey SAulaReasig(
    "SAulaReasig",
    "El aula reasignada tiene %s del profesor %s grupo %s en esa misma sesi\xF3n.\n \xBF" "Efectuar el cambio?.");
const MessageKey SProfDesc("SProfDesc", "Profesor desconocido.");
const MessageKey SGrupDesc("SGrupDesc", "Grupo desconocido");
const MessageKey SAulaDesc("SAulaDesc", "Aula desconocida.");

// An override that names an entity; NoEntry for none.
int32_t OverrideOf(int32_t value) { return value <= LastOverrideValue ? value : NoEntry; }

// Any kind other than teacher or group falls to RoomOverride; the reference lets callers read and
// write the field in place.
int32_t& OverrideField(SessionRecord& s, EntityTable kind) {
  switch (kind) {
    case EntityTable::Teachers: return s.TeacherOverride;
    case EntityTable::Groups: return s.GroupOverride;
    case EntityTable::Rooms: break;
  }
  return s.RoomOverride;
}

// The teacher and group a question names: the reassigned one, the one
// chosen for a "*" teacher, the line's own, "----" for none.
std::string TeacherText(const SessionRecord& s) {
  // The override comes first, then the chosen teacher of a ToBeChosen line, then the line's own;
  // values above LastOverrideValue read "----".
  if (s.TeacherOverride <= LastOverrideValue) return std::string(EntityAbbrev(EntityTable::Teachers, s.TeacherOverride));
  if (s.Teacher == ToBeChosen && s.ChosenTeacher < ToBeChosen) {
    return std::string(EntityAbbrev(EntityTable::Teachers, s.ChosenTeacher));
  }
  if (s.Teacher > LastOverrideValue) return "----";
  return std::string(EntityAbbrev(EntityTable::Teachers, s.Teacher));
}

std::string GroupText(const SessionRecord& s) {
  if (s.GroupOverride <= LastOverrideValue) return std::string(EntityAbbrev(EntityTable::Groups, s.GroupOverride));
  if (s.Group <= LastOverrideValue) return std::string(EntityAbbrev(EntityTable::Groups, s.Group));
  return "----";
}

// The entity a member is taught by (in) now, reassignment first.
int32_t EffectiveOf(const SessionRecord& s, EntityTable kind) {
  switch (kind) {
    case EntityTable::Teachers: return EffectiveTeacher(s);
    case EntityTable::Groups: return EffectiveGroup(s);
    case EntityTable::Rooms: break;
  }
  return EffectiveRoom(s);
}

int32_t LookUp(EntityTable kind, const std::string& text) {
  if (text.empty()) return NoEntry;
  // Points LookupCountRef at the kind's count before searching; empty text and any result at or
  // above ToBeChosen both give NoEntry.
  LookupCountRef = &Model().Count(kind);
  const int32_t found = FindEntityByAbbrev(kind, text, -1);
  return found < ToBeChosen ? found : NoEntry;
}

void Refuse(EntityTable kind) {
  const MessageKey& key = kind == EntityTable::Teachers ? SProfDesc : kind == EntityTable::Groups ? SGrupDesc : SAulaDesc;
  platform::UI().ShowMessage(AttentionTitle, MessageText(key), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

// The members whose override of the kind the reassignment writes.
std::vector<int> Receivers(int32_t session, EntityTable kind) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const SessionRecord& s = sessions[session];
  // The room follows the session's effective teacher: members taught by the same teacher also
  // receive it.
  const int32_t ref = EffectiveTeacher(s);
  std::vector<int> receivers;
  WalkRing(session, [&](int index) {
    const SessionRecord& p = sessions[index];
    // Members without a line are skipped but the walk goes on.
    if (p.Line == NoEntry) return true;
    // A BlockLink of NoEntry makes the session its own block, so only it receives the teacher or
    // group.
    const bool sameBlock = index == session || (s.BlockLink != NoEntry && p.BlockLink == s.BlockLink);
    bool receives = sameBlock;
    if (kind == EntityTable::Rooms) {
      // Outside a flexible connection every member passes; inside one, only those in the session's
      // layout column.
      const bool column = p.FlexibleConnection == NoEntry || p.LayoutColumn == s.LayoutColumn;
      const bool sameTeacher = ref != NoEntry && EffectiveTeacher(p) == ref;
      receives = column && (sameTeacher || sameBlock);
    }
    if (receives) receivers.push_back(index);
    return true;
  });
  return receivers;
}

// Asks about every other member the new entity teaches (holds) in the same
// session; false at the first "No".
bool ClashesAccepted(int32_t session, EntityTable kind, int32_t chosen, ReassignmentForm form) {
  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const SessionRecord& s = sessions[session];
  bool accepted = true;
  WalkRing(session, [&](int index) {
    if (index == session) return true;
    const SessionRecord& m = sessions[index];
    // Only real members whose current entity of this kind is the chosen one raise a question; the
    // session itself never does.
    if (!IsRealSession(m) || EffectiveOf(m, kind) != chosen) return true;
    if (kind == EntityTable::Rooms && form == ReassignmentForm::Panel && m.LayoutColumn != s.LayoutColumn) return true;
    const std::string subject(SubjectAbbrev(m.SubjectName));
    std::string question;
    switch (kind) {
      case EntityTable::Teachers: question = FormatMessage(SProfReasig, subject, GroupText(m)); break;
      case EntityTable::Groups: question = FormatMessage(SGrupReasig, subject, TeacherText(m)); break;
      case EntityTable::Rooms: question = FormatMessage(SAulaReasig, subject, TeacherText(m), GroupText(m)); break;
    }
    accepted = platform::UI().ShowMessage(WarningTitle, question, platform::MessageIcon::Question,
                                          platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
    // After a "No" the callback returns false and accepted stays false as the result.
    return accepted;
  });
  return accepted;
}

}  // namespace

ReassignmentOutcome ReassignSession(int32_t session, const ReassignmentTexts& boxes,
                                    const ReassignmentTexts& labels, ReassignmentForm form) {
  TimetableModel& model = Model();
  ReassignmentOutcome outcome = ReassignmentOutcome::Unchanged;
  const auto finish = [&] {
    // Runs on every return path, so the '.' length text is emptied whatever the outcome.
    if (SessionTexts.Length.starts_with('.')) SessionTexts.Length.clear();
    return outcome;
  };
  // An unreadable or unreal session gives Unchanged with nothing written.
  if (session < 0 || session > LastReadableSession() || !IsRealSession(model.Sessions[session])) return finish();

  struct Kind {
    EntityTable table;
    const std::string& box;
    const std::string& label;
  };
  // Teacher, group, room in this order: a stop on a later kind leaves the earlier kinds written.
  const Kind kinds[] = {{EntityTable::Teachers, boxes.Teacher, labels.Teacher},
                        {EntityTable::Groups, boxes.Group, labels.Group},
                        {EntityTable::Rooms, boxes.Room, labels.Room}};
  for (const Kind& kind : kinds) {
    SessionRecord& s = model.Sessions[session];
    // In the panel an empty room box clears only the session's own room override: no receivers and
    // no question.
    if (form == ReassignmentForm::Panel && kind.table == EntityTable::Rooms && kind.box.empty()) {
      int32_t& own = OverrideField(s, kind.table);
      if (OverrideOf(own) != NoEntry) {
        SetLogged(own, NoEntry);
        outcome = ReassignmentOutcome::Written;
        model.DataModified = true;
      }
      continue;
    }
    int32_t chosen = NoEntry;
    // A box equal to its label leaves chosen at NoEntry, which clears the override: label "MAT"
    // and box "MAT" remove any reassignment.
    if (kind.box != kind.label) {
      chosen = LookUp(kind.table, kind.box);
      // Non-empty text that names nobody stops here; kinds already written stay.
      if (chosen == NoEntry && !kind.box.empty()) {
        Refuse(kind.table);
        outcome = ReassignmentOutcome::Stopped;
        return finish();
      }
    }
    const std::vector<int> receivers = Receivers(session, kind.table);
    bool changes = false;
    // Example: every receiver already NoEntry and chosen NoEntry gives no change, so the kind asks
    // nothing and writes nothing.
    for (int index : receivers) changes = changes || OverrideOf(OverrideField(model.Sessions[index], kind.table)) != chosen;
    if (!changes) continue;
    // Clearing an override (chosen NoEntry) asks no question.
    if (chosen != NoEntry && !ClashesAccepted(session, kind.table, chosen, form)) {
      outcome = ReassignmentOutcome::Stopped;
      return finish();
    }
    // Through SetLogged, so a rollback of the surrounding edit takes this back.
    for (int index : receivers) SetLogged(OverrideField(model.Sessions[index], kind.table), chosen);
    outcome = ReassignmentOutcome::Written;
    model.DataModified = true;
  }
  return finish();
}

ReassignmentTargets LookUpReassignment(const ReassignmentTexts& boxes) {
  return {LookUp(EntityTable::Teachers, boxes.Teacher), LookUp(EntityTable::Groups, boxes.Group),
          LookUp(EntityTable::Rooms, boxes.Room)};
}

// An unknown session never matches.
bool OverridesAre(int32_t session, const ReassignmentTargets& targets) {
  const SessionRecord* s = Model().GetSession(session);
  return s && OverrideOf(s->TeacherOverride) == targets.Teacher && OverrideOf(s->GroupOverride) == targets.Group &&
         OverrideOf(s->RoomOverride) == targets.Room;
}
