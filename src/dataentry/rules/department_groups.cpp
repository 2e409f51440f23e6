/*
 * Splits a comma-separated group list into trimmed items and turns its one-character items into
 * the group IDs of one level and course. Every item is checked before any lookup, so a faulty list
 * yields no groups at all.
 */
#include <algorithm>

#include "dataentry/rules/department_lines.h"
#include "engine/model/text_utilities.h"

std::vector<std::string_view> GroupListItems(std::string_view letters) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  // The <= lets the text after the last comma be read: "A,,B" gives A and B, and an empty text
  // gives nothing.
  while (start <= letters.size()) {
    const std::size_t comma = std::min(letters.find(',', start), letters.size());
    std::string_view item = letters.substr(start, comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

DepartmentGroups ReadDepartmentGroups(std::string_view level, std::string_view course, std::string_view letters) {
  DepartmentGroups result;
  const std::vector<std::string_view> items = GroupListItems(letters);
  std::string seen;
  for (const std::string_view item : items) {
    if (item.size() > 1) {
      result.Problem = DepartmentGroups::Fault::LongItem;
      return result;
    }
    // A fault returns at once, with Groups still empty.
    if (seen.find(item.front()) != std::string::npos) {
      result.Problem = DepartmentGroups::Fault::Repeated;
      return result;
    }
    seen.push_back(item.front());
  }
  const TimetableModel& model = Model();
  // Clamped so that a count outside 0..GroupCapacity never indexes past Groups.
  const int groups = std::clamp<int>(model.GroupCount, 0, GroupCapacity);
  for (const char letter : seen) {
    for (int g = 0; g < groups; ++g) {
      const EntityRecord& group = model.Groups[static_cast<std::size_t>(g)];
      if (group.ID == NoEntry || FieldText(group.NIVEL) != level || FieldText(group.CURSO) != course) continue;
      if (group.GRUPO[0] != letter) continue;
      result.Groups.push_back(group.ID);
      break;
    }
  }
  return result;
}
