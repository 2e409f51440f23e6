#include "solution/rules/timetable_swaps.h"

#include <new>
#include <set>
#include <string_view>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/change_view.h"
#include "engine/search/placement_diagnosis.h"
#include "platform/user_interface.h"
#include "solution/rules/session_texts.h"
#include "storage/open_data_set.h"

namespace {

const MessageKey SDatosImcompl("SDatosImcompl", "Datos incompletos");
const MessageKey SMismoProf("SMismoProf", "El profesor es el mismo.");
const MessageKey SPrimAsig1("SPrimAsig1", "La primera asignatura, no existe o no tiene profesor fijo");
const MessageKey SPrimAsig2("SPrimAsig2", "La segunda asignatura, no existe o no tiene profesor fijo");

void ShowStop(const MessageKey& key) {
  platform::UI().ShowMessage(AttentionTitle, MessageText(key), platform::MessageIcon::Stop,
                             platform::MessageButtons::Ok);
}

// The two lists of an exchange, each ring once.
struct SwapLists {
  std::vector<RingMove> First;
  std::vector<RingMove> Second;
  std::set<int> Rings;  // the heads of the rings listed

  // Sets aside room for the counted sessions; false after the message
  // when memory runs out.
  bool Reserve(int firstCount, int secondCount) {
    try {
      First.reserve(static_cast<std::size_t>(2 * firstCount + 100));
    } catch (const std::bad_alloc&) {
      ShowLowMemory("EN INTERCAMBIA 1");
      return false;
    }
    try {
      Second.reserve(static_cast<std::size_t>(2 * secondCount + 100));
    } catch (const std::bad_alloc&) {
      First = {};
      ShowLowMemory("EN INTERCAMBIA 2");
      return false;
    }
    return true;
  }

  // Lists the ring of the session once; false when it is listed already.
  bool Add(std::vector<RingMove>& list, int session, int to) {
    if (!Rings.insert(FindRingHead(session)).second) return false;
    const SessionRecord& s = Model().Sessions[session];
    list.push_back(RingMove{session, RingCell(s), to});
    return true;
  }
};

// Walks the sessions from the last down, as the exchanges do: a session
// `take` answers for moves on past the partners of its connection standing
// in the same cell, any other to the one below.
template <typename Take>
void WalkSessions(Take&& take) {
  for (int i = LastReadableSession(); i >= 0;) i = take(i) ? SaltarConexion(i) : i - 1;
}

// --- Slots ----------------------------------------------------------------------

// A slot: a day and the first cell of an hour within the day; -1 a band.
struct Slot {
  int Day;
  int Cell;
};

bool InSlot(int placedCell, const Slot& slot) {
  const int perDay = CellsPerDay();
  const int day = placedCell / perDay;
  const int cell = placedCell % perDay;
  const bool inHour = cell == slot.Cell || cell == slot.Cell + 1;
  if (slot.Day >= 0 && slot.Cell >= 0) return day == slot.Day && inHour;
  if (slot.Day < 0) return inHour;
  return day == slot.Day;
}

// Where a session collected in `from` lands in `to`: the other hour and
// day, the other hour of its own day, or its cell of the other day.
int TargetCell(int placedCell, const Slot& from, const Slot& to) {
  const int perDay = CellsPerDay();
  const int day = placedCell / perDay;
  const int cell = placedCell % perDay;
  if (from.Day < 0) return day * perDay + to.Cell;
  if (from.Cell < 0) return to.Day * perDay + cell;
  return to.Day * perDay + to.Cell;
}

// Whether every real index among the fields names a record whose
// abbreviation matches the pattern.
bool FieldsMatch(EntityTable table, std::initializer_list<int32_t> fields, const std::string& pattern) {
  for (const int32_t index : fields) {
    if (index < 0 || index >= ToBeChosen) continue;
    const EntityRecord* record = Model().GetEntity(table, index);
    const std::string_view abbrev = record ? FieldText(record->ABREV) : std::string_view();
    if (MatchWildcard(pattern, abbrev, 0) == 0) return false;
  }
  return true;
}

bool PassesFilters(const SessionRecord& s, const SlotSwapRequest& request) {
  return FieldsMatch(EntityTable::Teachers, {s.TeacherOverride, s.Teacher, s.ChosenTeacher}, request.TeacherFilter) &&
         FieldsMatch(EntityTable::Groups, {s.GroupOverride, s.Group}, request.GroupFilter) &&
         FieldsMatch(EntityTable::Rooms, {s.RoomOverride, s.Room, s.ChosenRoom}, request.RoomFilter);
}

// The anchor at which the ring of the session stands when the session
// itself stands at `cell`.
int AnchorFor(const SessionRecord& s, int cell) { return cell - (s.PlacedCell - RingCell(s)); }

// --- Teachers ---------------------------------------------------------------------

struct TeacherSet {
  int32_t Subject = NoEntry;
  int32_t Group = NoEntry;
  int32_t Teacher = NoEntry;

  // By its own teacher only; a teacher still to be chosen never matches.
  bool Holds(const SessionRecord& s) const {
    return Teacher < ToBeChosen && IsRealSession(s) && s.SubjectName == Subject && s.Group == Group &&
           s.Teacher == Teacher;
  }
};

// The set the texts name: 0, or 1 after ValidarNombres' message.
int ResolveSet(const std::string& subject, const std::string& group, const std::string& teacher, TeacherSet& set) {
  SessionTexts.Subject = subject;
  SessionTexts.Group = group;
  SessionTexts.Teacher = teacher;
  SessionTexts.Room.clear();
  int32_t room = NoEntry;
  return ValidarNombres(set.Subject, set.Group, set.Teacher, room);
}

}  // namespace

SwapOutcome OutcomeOfAnswer(int answer) {
  SwapOutcome outcome;
  outcome.Changed = answer != ChangeViewDoNotPlace;
  outcome.GenerateDisplaced = answer == ChangeViewPlaceDisplaced;
  return outcome;
}

SwapOutcome Intercambia(const SlotSwapRequest& request) {
  const int days = Model().Parameters.DaysPerWeek;
  const int hours = Model().Parameters.HoursPerDay;
  if (request.Day1 == request.Day2 && request.Hour1 == request.Hour2) return {};
  for (const int day : {request.Day1, request.Day2}) {
    if (day < -1 || day >= days) return {};
  }
  for (const int hour : {request.Hour1, request.Hour2}) {
    if (hour < -1 || hour >= hours) return {};
  }
  if ((request.Day1 < 0) != (request.Day2 < 0) || (request.Hour1 < 0) != (request.Hour2 < 0)) return {};
  const Slot one{request.Day1, request.Hour1 < 0 ? -1 : 2 * request.Hour1};
  const Slot two{request.Day2, request.Hour2 < 0 ? -1 : 2 * request.Hour2};

  const std::vector<SessionRecord>& sessions = Model().Sessions;
  const auto collected = [&](int i, bool& inOne, bool& inTwo) {
    const SessionRecord& s = sessions[i];
    inOne = inTwo = false;
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced || !PassesFilters(s, request)) return false;
    inOne = InSlot(s.PlacedCell, one);
    inTwo = InSlot(s.PlacedCell, two);
    return inOne || inTwo;
  };
  int countOne = 0;
  int countTwo = 0;
  WalkSessions([&](int i) {
    bool inOne = false, inTwo = false;
    if (!collected(i, inOne, inTwo)) return false;
    countOne += inOne;
    countTwo += inTwo;
    return true;
  });
  if (countOne == 0 && countTwo == 0) return {};
  SwapLists lists;
  if (!lists.Reserve(countOne, countTwo)) return {};
  WalkSessions([&](int i) {
    bool inOne = false, inTwo = false;
    if (!collected(i, inOne, inTwo)) return false;
    // A ring goes by the unit of it that comes first, as it stands: that
    // is where it starts.
    int first = i;
    bool ringInOne = false, ringInTwo = false;
    WalkRing(i, [&](int member) {
      bool memberInOne = false, memberInTwo = false;
      if (!collected(member, memberInOne, memberInTwo)) return true;
      ringInOne = ringInOne || memberInOne;
      ringInTwo = ringInTwo || memberInTwo;
      if (sessions[member].PlacedCell < sessions[first].PlacedCell) {
        first = member;
        inOne = memberInOne;
      }
      return true;
    });
    // A ring standing in both slots (a block over both hours) would be
    // exchanged with itself: it stays where it is.
    if (ringInOne && ringInTwo) {
      lists.Rings.insert(FindRingHead(i));
      return true;
    }
    const SessionRecord& s = sessions[first];
    if (inOne) {
      lists.Add(lists.First, first, AnchorFor(s, TargetCell(s.PlacedCell, one, two)));
    } else {
      lists.Add(lists.Second, first, AnchorFor(s, TargetCell(s.PlacedCell, two, one)));
    }
    return true;
  });

  if (lists.First.empty() && lists.Second.empty()) return {};
  BeginManualChange();
  return OutcomeOfAnswer(PlaceRingsByHand(lists.First, lists.Second));
}

SwapOutcome IntercambiaProfesores(const TeacherSwapSets& sets) {
  for (const std::string* text :
       {&sets.Subject1, &sets.Group1, &sets.Teacher1, &sets.Subject2, &sets.Group2, &sets.Teacher2}) {
    if (text->empty()) {
      ShowStop(SDatosImcompl);
      return {};
    }
  }
  if (sets.Teacher1 == sets.Teacher2) {
    ShowStop(SMismoProf);
    return {};
  }
  TeacherSet one;
  TeacherSet two;
  {
    // The names are checked as the session search checks them; what the
    // user sought stays sought.
    const SessionTextSet sought = SessionTexts;
    const int refused = ResolveSet(sets.Subject1, sets.Group1, sets.Teacher1, one) != 0 ||
                        ResolveSet(sets.Subject2, sets.Group2, sets.Teacher2, two) != 0;
    SessionTexts = sought;
    if (refused) return {};
  }

  TimetableModel& model = Model();
  const std::vector<SessionRecord>& sessions = model.Sessions;
  int countOne = 0;
  int countTwo = 0;
  WalkSessions([&](int i) {
    if (one.Holds(sessions[i])) {
      ++countOne;
    } else if (two.Holds(sessions[i])) {
      ++countTwo;
    } else {
      return false;
    }
    return true;
  });
  if (countOne == 0) {
    ShowStop(SPrimAsig1);
    return {};
  }
  if (countTwo == 0) {
    ShowStop(SPrimAsig2);
    return {};
  }
  SwapLists lists;
  if (!lists.Reserve(countOne, countTwo)) return {};
  WalkSessions([&](int i) {
    const SessionRecord& s = sessions[i];
    const bool inOne = one.Holds(s);
    if (!inOne && !two.Holds(s)) return false;
    // Each ring stays where it is, under its new teacher; an unplaced one
    // has no cell to be explained or placed at.
    const int anchor = s.PlacedCell == NotPlaced ? NotPlaced : RingCell(s);
    lists.Add(inOne ? lists.First : lists.Second, i, anchor);
    return true;
  });

  // The matching members of every listed ring take the other teacher;
  // their lines follow once the exchange is made.
  std::set<int32_t> linesOne;
  std::set<int32_t> linesTwo;
  const auto giveTeachers = [&] {
    for (const auto* list : {&lists.First, &lists.Second}) {
      for (const RingMove& move : *list) {
        WalkRing(move.Session, [&](int member) {
          SessionRecord& m = model.Sessions[member];
          if (one.Holds(m)) {
            linesOne.insert(m.Line);
            SetLogged(m.Teacher, two.Teacher);
          } else if (two.Holds(m)) {
            linesTwo.insert(m.Line);
            SetLogged(m.Teacher, one.Teacher);
          }
          return true;
        });
      }
    }
  };
  const auto renameLines = [&] {
    const auto rename = [&](const std::set<int32_t>& lines, const std::string& text, int32_t teacher) {
      for (const int32_t index : lines) {
        SubjectLineRecord* line = model.GetSubjectLine(index);
        if (!line) continue;
        RecordBytes(*line);
        SetField(line->PROF, text);
        line->TeacherIndex = teacher;
      }
    };
    rename(linesOne, sets.Teacher2, two.Teacher);
    rename(linesTwo, sets.Teacher1, one.Teacher);
    UnsavedEdits = true;
  };

  BeginManualChange();
  return OutcomeOfAnswer(
      PlaceRingsByHand(lists.First, lists.Second, giveTeachers, renameLines));
}
