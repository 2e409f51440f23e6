// The record layouts of the data-set file's sections in the versions "H" to
// "P", and their conversion into the current records. Internal to the
// data-set reader.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/model/model_records.h"

namespace storage {

// The oldest and the newest version the data-set reader takes.
inline constexpr char OldestReadVersion = 'H';

// Record sizes of the sections in one version; 0 when the version has no
// such section.
struct SectionLayouts {
  std::size_t SubjectName;
  std::size_t Entity;
  std::size_t SubjectLine;
  std::size_t TeacherSubject;
  std::size_t DepartmentLine;
  std::size_t FreeText;
  bool HasConnectionLayouts;
  // Version "H" keeps the entity abbreviations of a free text, which the
  // reader looks up in the loaded tables.
  bool FreeTextsByAbbreviation;
};

// The layouts of a version from "H" on (the caller has checked it).
SectionLayouts LayoutsOf(char version);

// Each converter fills the target from one record of the version's layout
// (`old` is exactly the layout's size); a current-layout record is copied
// whole. Targets of older layouts are set to their empty state first.
void ConvertSubjectName(char version, std::string_view old, SubjectNameRecord& target);
// The target's Occupancy reference is left as it is.
void ConvertEntity(char version, std::string_view old, EntityRecord& target);
void ConvertSubjectLine(char version, std::string_view old, SubjectLineRecord& target);
void ConvertTeacherSubject(char version, std::string_view old, TeacherSubjectRecord& target);
void ConvertDepartmentLine(char version, std::string_view old, DepartmentLineRecord& target);

// A version "H" free text: the cell, the three abbreviations (5 bytes each)
// and the five text lines; the caller turns the abbreviations into IDs.
struct AbbreviatedFreeText {
  int16_t Cell;
  std::string_view Teacher;
  std::string_view Group;
  std::string_view Room;
  std::string_view TextLines;  // 130 bytes
};
AbbreviatedFreeText SplitAbbreviatedFreeText(std::string_view old);

}  // namespace storage
