// Data-set files of the versions "2" to "G": the data only (their timetable
// is in a legacy solution file beside them), with a shorter header of the
// tag and 15 numbers and older record layouts. The data-set reader hands
// them here; the result is a complete data set in the current records,
// saved in the current version at the next save. Internal to the data-set
// reader (LoadDataSet and DecodeDataSet take every version).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/model/model_records.h"
#include "storage/data_set_file.h"

namespace storage {

// The newest version this reader takes; "H" on have the current header.
inline constexpr char NewestLegacyVersion = 'G';

// A connection number of a file of these versions (a data set or its legacy
// solution), which wrote 0 for none: 1 to 999, anything else none.
inline int16_t ConnectionNumber(int16_t value) {
  return value >= 1 && value < ConnectionCapacity ? value : static_cast<int16_t>(NoEntry);
}

// Decodes a file of version "2" to "G" into the current model, which the
// caller has emptied. The header is checked as strictly as the current one
// (the tag, the week, every count against its table, the cuts, the
// half-hour mode) before anything is written; a file that ends early keeps
// the records it could not give as the emptied model had them. Every text
// is copied within its field and ends inside it; texts of versions below
// "B" are converted from the OEM code page. Leaves DataLoaded and
// KeysPending set, SolutionPresent, DataModified and SessionsReorganised
// clear and the file's tag in DataFileTag.
[[nodiscard]] DataSetReadResult DecodeLegacyDataSet(std::string_view bytes);

}  // namespace storage

// Converts the texts of a data set read from a file older than version "B"
// in place from the OEM code page (850) to Windows-1252: the subject names'
// ABREV and NOMBRE; the groups' ABREV, TURNO, NIVEL, CURSO, GRUPO and PREF;
// the teachers' and rooms' ABREV, NOMBRE and PREF; the subject lines' ASIG,
// GRUP, PROF, AULA0 to AULA4, PREF, and NHORAS, SESI and SESICON (whose
// "½" is an OEM character too); and DataComment.
void OemToAnsiDataSet();

// One OEM text field converted in place, up to its terminator.
void OemToAnsiText(std::span<char> field);
