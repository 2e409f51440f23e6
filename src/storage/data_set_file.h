// The data-set file (".DAT"): the school's data and its timetable as one
// binary file, used for the file the user opens and saves, the saved states,
// the automatic copy and the cloud copy. A one-line text header (the tag,
// then 30 numbers) is followed by the model's tables as byte images of their
// records, in a fixed order. The writer always writes the current version;
// the reader takes every version from "H" on and converts older record
// layouts, and hands versions "2" to "G" (data without a timetable, whose
// timetable is in a legacy solution file) to the legacy reader.
//
// A read never disturbs the open data set until it has succeeded: the file
// is decoded into a fresh model, which replaces the current one only when
// every check has passed. Nothing here touches the shell's state (file
// names, recent files, the unsaved-changes flags): the commands do that with
// the results.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/model/engine_state.h"
#include "engine/model/timetable_model.h"
#include "platform/file_system.h"

enum class DataSetReadResult {
  Loaded,        // the data set is now the current model
  CannotOpen,    // the file could not be read
  Incompatible,  // not a data-set file, a newer version, or damaged data
  TooLarge,      // a table does not fit its capacity, or memory ran out
  OlderFormat,   // a version "2" to "G" file (only from ReadDataSetHeader)
};

// The file image of a model in the current version. As the format has it,
// FreeTextCount is recounted and every session's SessionFlags are reduced to
// the fixed and marked bits, in the model as well; the model is not changed
// otherwise. Connections whose layout matrix is missing or smaller than
// their counts say are written without a layout.
std::string EncodeDataSet(TimetableModel& model);

// Decodes a data-set file into a new model and makes it the current one.
// Versions "2" to "G" go through the legacy reader (legacy_data_set.h). From
// "H" on: every section with the conversions of its version, the
// availability grids cleaned, the lines normalised, the option flags the
// data need, the occupancy rebuilt from the stored placements, DataLoaded
// and SolutionPresent set, DataModified clear and KeysPending set, so that
// the next ResolveKeys rebuilds what the file does not keep. Validates every
// count, the week, the layout sizes, every stored index and ring link; on any
// refusal the current model (and the edit state of the solution windows)
// stay exactly as they were. Shows the progress of the occupancy rebuild.
// `notesFile` holds the bytes of the data set's notes file (".KOM") when it
// has one: from "H" on its notes are read before the file's notes section,
// which replaces them. No message, no working table.
[[nodiscard]] DataSetReadResult LoadDataSet(std::string_view bytes, std::string_view notesFile = {});

// The body of LoadDataSet: decodes the file into the current model, which
// the caller has emptied (ResetModel, then ClearSolution with free texts).
// A header that is refused leaves the model untouched; a refusal further on
// leaves it partly filled, for the caller to drop.
[[nodiscard]] DataSetReadResult DecodeDataSet(std::string_view bytes, std::string_view notesFile = {});

// What the header of a data-set file says, without reading further.
struct DataSetHeaderSummary {
  char Version = 0;  // the tag's version letter, upper-cased
  int32_t DaysPerWeek = 0;
  int32_t HoursPerDay = 0;
};

// Reads the header of a data-set file of version "H" or later: Loaded with
// the summary, Incompatible, TooLarge, or OlderFormat for versions "2" to
// "G" (whose header is another one; only the version is given then).
[[nodiscard]] DataSetReadResult ReadDataSetHeader(std::string_view bytes, DataSetHeaderSummary& summary);

// Offers in the working tables what the data-entry workspace picks from
// the open data set: every teacher's department (with "-" for none, and "-"
// alone when there are no teachers, unless `noDepartmentRowWhenEmpty` is
// false) and every distinct line of the free texts. Nothing without a data
// module; a table error is shown.
void FillDataSetWorkTables(bool noDepartmentRowWhenEmpty = true);

// Writes the current model to `path` (replacing the file only once the new
// one is complete), giving the identity of the bytes written in `written`
// when asked. 1 on success; 0 after "Imposible guardar archivo. (path)" and
// the system's reason when the file cannot be written, an existing file is
// read-only or what stands there is not a regular file, leaving it whole. Shows the working status text and the busy cursor while it
// writes. Never clears the unsaved-changes flags: the caller decides. A
// file written under a name of the automatic copy's is the user's from then
// on (ReleaseAutomaticCopy).
[[nodiscard]] int WriteDataSetFile(const std::string& path, platform::FileIdentity* written = nullptr);

// The largest data-set file this program writes, 153 MB: every table at
// its capacity (11.5 MB) and the connection layouts of the widest week, 7
// days of 20 hours in half hours, with a row for each membership of a
// subject line and a summary row per connection (141.6 MB). The largest
// real school measures 2.1 MB. What is larger was not written here.
std::uint64_t LargestWrittenDataSetSize();

// Reads the file of a data set into `bytes`, judging it before it reads on:
// a file whose header is refused, or that is larger than the largest data
// set its header allows, is refused after its first bytes, so that a huge
// or foreign file is neither read nor held. Loaded (or OlderFormat, for the
// legacy reader) when `bytes` hold the whole file; CannotOpen, Incompatible
// or TooLarge (counts beyond the capacities) otherwise, `bytes` untouched.
[[nodiscard]] DataSetReadResult ReadDataSetBytes(const std::string& path, std::string& bytes);

// A data set read whole and checked, held beside the open one until its
// reader puts it in place: a command that replaces the open data set reads
// the new one first, and closes the windows that work on the open one only
// once the read has succeeded.
struct StagedDataSet {
  TimetableModel Model;  // allocated and filled once a read has succeeded
  std::array<char, DataFileTagSize> Tag{};
  // The identity of the bytes the data set was read from (ReadDataSetFile).
  platform::FileIdentity FileIdentity;
};

// LoadDataSet into `staged` instead of the current model: the current
// model, DataFileTag and the edit state of the solution windows stay as
// they are whatever the result.
[[nodiscard]] DataSetReadResult StageDataSet(std::string_view bytes, std::string_view notesFile,
                                             StagedDataSet& staged);

// Puts a staged data set in the current model's place (the replaced model
// goes with `staged`), makes its tag DataFileTag with no session or free
// text being edited, and offers its departments and free-text lines in the
// working tables.
void CommitDataSet(StagedDataSet& staged);

// ReadDataSetFile into `staged`: 1 on success; 0 after the message of the
// refusal, followed by `refusalNote` on a line of its own when given (what
// the file was, for one the user never named). The open data set is not
// touched either way.
[[nodiscard]] int ReadDataSetFile(const std::string& path, StagedDataSet& staged,
                                  std::string_view refusalNote = {});

// Reads the data set in `path` (any version, with the notes file beside it)
// into the current model through ReadDataSetBytes and LoadDataSet and, when it is loaded, fills
// the department and cell-text tables from it. 1 on success; 0 after the
// message of the refusal ("Imposible abrir archivo. (path)", "Archivo
// incompatible." for a file of another kind, "Archivo dañado o incompleto.
// (path)" for a data set whose tables cannot be read, cut short say, or
// "Este archivo no cabe en la memoria."), with the open data set untouched. A data set of a version below "H" has no timetable
// yet (SolutionPresent clear): its timetable is read from its legacy
// solution file (legacy_solution_file.h), else a new one is made. A notes
// file larger than any notes file is not read: "Archivo incompatible." with
// its path, and the data set is read without it.
[[nodiscard]] int ReadDataSetFile(const std::string& path);
