// Department lines gathered from subject lines.
#include <algorithm>
#include <unordered_set>

#include "dataentry/rules/department_lines.h"
#include "engine/model/text_utilities.h"
#include "storage/record_states.h"

namespace {

// The department lines as the rebuild leaves them, or the outcome that
// stopped it.
class Rebuild {
 public:
  // The rebuild works on its own copy of the department lines, since the parameter is taken by
  // value. RebuildDepartmentLines writes the copy back only when a rebuild ends without a stop and
  // with a change, so a stop leaves the model's lines as they were.
  explicit Rebuild(std::vector<DepartmentLineRecord> lines) : lines_(std::move(lines)) {}

  // Adds the subject line to the lines; false when it stopped the rebuild.
  bool Take(const SubjectLineRecord& line, const EntityRecord& group, std::string_view department);

  std::vector<DepartmentLineRecord>& Lines() { return lines_; }
  DepartmentRebuildResult& Result() { return result_; }

 private:
  // Records why the rebuild stopped and which subject, level and course it stopped on. It returns
  // false so that Take can end with `return Stop(...)`. It leaves Changed as it was.
  bool Stop(DepartmentRebuildResult::Outcome outcome, const SubjectLineRecord& line, const EntityRecord& group) {
    result_.Result = outcome;
    result_.Subject = FieldText(line.ASIG);
    result_.Level = FieldText(group.NIVEL);
    result_.Course = FieldText(group.CURSO);
    return false;
  }

  std::vector<DepartmentLineRecord> lines_;
  DepartmentRebuildResult result_;
};

// Adds ",letter" (or the letter to an empty list) to a list field; false,
// and the field as it was, when it would not fit.
template <std::size_t N>
bool AddLetter(char (&field)[N], char letter) {
  // The list only fits when the new text is at most N - 1 characters, which leaves the last char
  // for the terminator. With N = 8, "A,B,C" plus 'D' gives "A,B,C,D" (7 characters) and fits,
  // while a fifth letter would give 9 and is refused.
  std::string text(FieldText(field));
  if (!text.empty()) text.push_back(',');
  text.push_back(letter);
  if (text.size() > N - 1) return false;
  SetField(field, text);
  return true;
}

// An item matches only when it is exactly the one letter, so the item "AB" does not hold 'A'.
bool Holds(std::string_view list, char letter) {
  const std::vector<std::string_view> items = GroupListItems(list);
  return std::any_of(items.begin(), items.end(),
                     [letter](std::string_view item) { return item.size() == 1 && item.front() == letter; });
}

bool Rebuild::Take(const SubjectLineRecord& line, const EntityRecord& group, std::string_view department) {
  const std::string_view subject = FieldText(line.ASIG);
  const std::string_view sessions = FieldText(line.SESI);
  const std::string_view level = FieldText(group.NIVEL);
  const std::string_view course = FieldText(group.CURSO);
  // Only the first character of the group field stands for the group in the department line.
  const char letter = group.GRUPO[0];
  // Integer division drops a half hour: 5 half-hours give 2 whole hours.
  const int32_t wholeHours = HoursTextToHalfHours(FieldText(line.NHORAS)) / 2;

  int freeRecord = -1;
  DepartmentLineRecord* found = nullptr;
  // Every slot up to DepartmentLineCapacity is scanned, so lines_ must hold at least that many
  // records. The first free slot is remembered on the way in case no line matches, and the scan
  // stops at the first line with the same subject, level, course and sessions.
  for (int i = 0; i < DepartmentLineCapacity; ++i) {
    DepartmentLineRecord& row = lines_[static_cast<std::size_t>(i)];
    if (row.ID == NoEntry) {
      if (freeRecord < 0) freeRecord = i;
      continue;
    }
    if (FieldText(row.ASIG) == subject && FieldText(row.NIVEL) == level && FieldText(row.CURSO) == course &&
        FieldText(row.SESI) == sessions) {
      found = &row;
      break;
    }
  }

  if (!found) {
    // A new line takes the first free slot, and its ID is that slot's index.
    if (freeRecord < 0) return Stop(DepartmentRebuildResult::Outcome::Full, line, group);
    DepartmentLineRecord& row = lines_[static_cast<std::size_t>(freeRecord)];
    storage::FreeTeacherList(row);
    row.ID = freeRecord;
    row.MARCA = 0;
    SetField(row.DEPART, department);
    SetField(row.ASIG, subject);
    row.SubjectNameIndex = line.SubjectNameIndex;
    SetField(row.NIVEL, level);
    SetField(row.CURSO, course);
    SetField(row.NHORAS, FieldText(line.NHORAS));
    SetField(row.SESI, sessions);
    row.TIPO = line.TIPO;
    row.NGRUPOS = 1;
    row.THORAS = wholeHours;
    row.GRUPOS[0] = letter;
    SetField(row.PR[0], FieldText(line.PROF));
    row.TeacherIndexes[0] = line.TeacherIndex;
    row.NGR[0] = 1;
    row.GR[0][0] = letter;
    result_.Changed = true;
    return true;
  }

  // A group letter that the line already lists is counted once. Its hours are not added again and
  // its teacher is not recorded.
  if (Holds(FieldText(found->GRUPOS), letter)) return true;
  if (!AddLetter(found->GRUPOS, letter)) return Stop(DepartmentRebuildResult::Outcome::ListTooLong, line, group);
  ++found->NGRUPOS;
  found->THORAS += wholeHours;
  result_.Changed = true;
  // The letter goes to the column that already holds this teacher. A stop here leaves NGRUPOS and
  // THORAS grown in the copy only, which the caller then discards.
  for (int n = 0; n < 10; ++n) {
    if (found->TeacherIndexes[n] != line.TeacherIndex) continue;
    if (!AddLetter(found->GR[n], letter)) return Stop(DepartmentRebuildResult::Outcome::ListTooLong, line, group);
    ++found->NGR[n];
    return true;
  }
  // With no column for the teacher, the first column whose TeacherIndexes is NoEntry takes the
  // teacher and this one group.
  for (int n = 0; n < 10; ++n) {
    if (found->TeacherIndexes[n] != NoEntry) continue;
    SetField(found->PR[n], FieldText(line.PROF));
    found->TeacherIndexes[n] = line.TeacherIndex;
    found->GR[n][0] = letter;
    found->GR[n][1] = '\0';
    found->NGR[n] = 1;
    return true;
  }
  // Ten teachers already: the line only grows.
  return true;
}

}  // namespace

// There are two modes. With a Target, only the selected subject lines are taken, all into the
// Target department. Without one, only lines whose teacher belongs to FilterDepartment are taken,
// under that department.
DepartmentRebuildResult RebuildDepartmentLines(const DepartmentRebuildRequest& request) {
  TimetableModel& model = Model();
  const bool sending = !request.Target.empty();
  const std::unordered_set<int32_t> selected(request.Selected.begin(), request.Selected.end());
  Rebuild rebuild(model.DepartmentLines);
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  for (int i = 0; i < lines; ++i) {
    const SubjectLineRecord& line = model.SubjectLines[static_cast<std::size_t>(i)];
    // Lines with an ID out of range or without a subject name are left out, as are (below) lines
    // whose group is out of range, unused or has no letter.
    if (line.ID < 0 || line.ID >= SubjectLineCapacity || line.SubjectNameIndex == NoEntry) continue;
    if (line.GroupIndex < 0 || line.GroupIndex >= std::min(model.GroupCount, GroupCapacity)) continue;
    const EntityRecord& group = model.Groups[static_cast<std::size_t>(line.GroupIndex)];
    if (group.ID == NoEntry || group.GRUPO[0] == '\0') continue;
    std::string_view department = request.Target;
    if (sending) {
      if (!selected.contains(line.ID)) continue;
    } else {
      // Without a Target, a line needs a valid teacher, because the department comes from that
      // teacher's record.
      if (line.TeacherIndex < 0 || line.TeacherIndex >= std::min(model.TeacherCount, TeacherCapacity)) continue;
      department = FieldText(model.Teachers[static_cast<std::size_t>(line.TeacherIndex)].DEPART);
      if (department != request.FilterDepartment) continue;
    }
    // A stop returns at once, so the model keeps its lines and the result names the line that
    // stopped.
    if (!rebuild.Take(line, group, department)) return rebuild.Result();
  }
  if (!rebuild.Result().Changed) return rebuild.Result();
  std::vector<DepartmentLineRecord>& built = rebuild.Lines();
  std::copy(built.begin(), built.begin() + DepartmentLineCapacity, model.DepartmentLines.begin());
  model.DepartmentLineCount = 0;
  // The count becomes the highest used slot plus one, so gaps are kept. With slots 0 and 3 used it
  // is 4, and with none it is 0.
  for (int i = DepartmentLineCapacity - 1; i >= 0; --i) {
    if (model.DepartmentLines[static_cast<std::size_t>(i)].ID != NoEntry) {
      model.DepartmentLineCount = i + 1;
      break;
    }
  }
  return rebuild.Result();
}
