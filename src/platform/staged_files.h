// Files that replace their namesakes in a folder together, as the tables
// of one export: the converters that read the folder find the old files or
// the new ones, each whole, whatever cuts the writing short.
#pragma once

#include <string>

namespace platform {

// New files that replace their namesakes in `folder` together, as the
// tables of one export: each is written whole in a staging folder within
// it (".NAME.zedavozi-tmpN", NAME the folder's own name, under the names
// the files are to have), then Commit flushes them, marks the staging
// folder complete and moves them into place. A kill before the mark leaves
// the folder's files as they were; one after it is finished by the next
// staging in the folder or the start's clean-up (RemoveLeftoverTemporaries
// finishes the staging folders of the tree it walks): either way the
// folder holds the old files or the new ones, each whole. Without a commit
// the staging folder goes with the object.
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
  // Moves every staged file over its namesake in the folder (the existing
  // one whose name differs only in case too). False, errno saying why: with
  // the folder's files as they were when a file cannot be made durable or
  // a namesake is not a regular file; when a move fails once the files are
  // marked complete, the staging folder waits for the next finish.
  [[nodiscard]] bool Commit();

 private:
  std::string folder_;
  std::string staging_;
};

// Finishes the staging folders left in `folder` by a StagedFiles cut short:
// one marked complete has its files moved into place, any other is removed.
// Nothing but what a staging folder holds is touched.
void FinishStagedFiles(const std::string& folder);

}  // namespace platform
