// Files that replace their namesakes in a folder together, as the tables
// of one export: the converters that read the folder find the old files or
// the new ones, each whole, whatever cuts the writing short.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class StagingState;
struct StagingRecord;

// New files that replace their namesakes in `folder` together, as the
// tables of one export: each is written whole in a staging folder within
// it (".NAME.zedavozi-tmpN", NAME the folder's own name, under the names
// the files are to have), then Commit flushes them, marks the staging
// folder complete and moves them into place. The staging folder holds a
// record of itself: the process that stages, how far it has come and the
// names of the files it holds. A kill before the mark leaves the folder's
// files as they were; one after it is finished by the next staging in the
// folder or the start's clean-up: either way the folder holds the old files
// or the new ones, each whole. What finishes a staging folder touches one
// only when its record shows that nothing stages in it any more (the
// process that made it is gone, or it is this one and its object is), and
// then only the files it lists: a live copy's staging folder in a shared
// folder is left to it. Without a commit the staging folder goes with the
// object.
class StagedFiles {
 public:
  // Finishes what an earlier staging in the folder left, then makes the
  // staging folder; Ready() false (errno says why) when it cannot be made.
  explicit StagedFiles(std::string folder);
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  bool Ready() const { return !staging_.empty(); }
  // Where the new files are written.
  const std::string& Folder() const { return staging_; }
  // The path of the new file `name` (a plain name): listed in the staging
  // folder's record before it is written. Empty, errno saying why, when the
  // record cannot be written.
  std::string File(std::string_view name);
  // Moves every staged file over its namesake in the folder (the existing
  // one whose name differs only in case too). False, errno saying why: with
  // the folder's files as they were when a file cannot be made durable or
  // a namesake is not a regular file; when a move fails once the files are
  // marked complete, the staging folder waits for the next finish.
  [[nodiscard]] bool Commit();

 private:
  friend bool CommitTogether(std::initializer_list<StagedFiles*> staged);
  StagingRecord Record(StagingState state, std::vector<std::string> together) const;
  // Every staged file flushed to the disk, none standing for a namesake
  // that is not a regular file; false, errno saying why.
  bool Durable() const;

  std::string folder_;
  std::string staging_;
  std::vector<std::string> files_;
};

// Commit of several staged folders as one: every staging folder is marked
// (the first last, its mark completing them all), then each moves into
// place. A kill at any step leaves every folder with its old files or every
// one with its new files, once finished by the next staging in any of the
// folders or the start's clean-up. The result and errno as Commit's.
[[nodiscard]] bool CommitTogether(std::initializer_list<StagedFiles*> staged);

// Finishes the staging folders left in `folder` by a StagedFiles cut short
// that nothing stages in any more: one marked complete has its files moved into
// place, with those of the folders committed with it; any other is removed.
// Nothing but the files a staging folder's record lists is touched.
void FinishStagedFiles(const std::string& folder);

}  // namespace platform
