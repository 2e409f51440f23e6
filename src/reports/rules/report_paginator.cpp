#include "reports/rules/report_paginator.h"

#include <algorithm>
#include <string>
#include <utility>

namespace report {

bool BandSource::PageHeader(int, Band&) { return false; }
bool BandSource::SubDetailNeedData() { return false; }
bool BandSource::SubDetailBeforePrint(Band&) { return true; }
bool BandSource::SubDetailFooter(Band&) { return false; }

namespace {

class Flow {
 public:
  Flow(BandSource& source, const PageSetup& setup, const PaginationProgress& progress)
      : source_(source), progress_(progress) {
    document_.Setup = setup;
    columns_ = setup.Columns < 1 ? 1 : setup.Columns;
    left_ = MillimetresToPixels(setup.MarginLeft);
    top_ = MillimetresToPixels(setup.MarginTop);
    bottom_ = MillimetresToPixels(setup.PaperHeight - setup.MarginBottom);
    columnPitch_ = setup.UsableWidth() + MillimetresToPixels(setup.ColumnSpace);
  }

  bool Stopped() const { return stopped_; }
  ReportDocument Take() { return std::move(document_); }

  // Takes one band: it joins the block being gathered or, when it starts a
  // block of its own, the gathered one is placed first. False once the run
  // was stopped.
  bool Place(Band& band) {
    if (stopped_) return false;
    // The detail number is the record's now; the block may be placed while
    // the next record is read.
    for (ReportItem& item : band.Items) {
      if (item.Data != SystemData::DetailNumber) continue;
      item.Text += std::to_string(detailNumber_);
      item.Data = SystemData::None;
    }
    if (!band.KeepWithPrevious || block_.empty()) {
      if (!PlaceBlock()) return false;
    }
    block_.push_back(std::move(band));
    band.Items.clear();
    return true;
  }

  // Places what is still gathered; false when the run was stopped.
  bool Finish() { return !stopped_ && PlaceBlock(); }

  void CountDetail() { ++detailNumber_; }

 private:
  bool PlaceBlock() {
    if (block_.empty()) return true;
    std::vector<Band> block = std::move(block_);
    block_.clear();
    double height = 0;
    for (const Band& band : block) height += band.Height;
    const BreakBefore breakBefore = block.front().Break;
    const int section = block.front().Section;
    if (document_.Pages.empty()) {
      if (!StartPage(section)) return false;
    } else if (breakBefore == BreakBefore::NewPage && pageUsed_) {
      if (!StartPage(section)) return false;
    } else if (breakBefore == BreakBefore::NewColumn && columnUsed_) {
      if (!NextColumn(section)) return false;
    }
    if (y_ + height > bottom_ && columnUsed_) {
      if (!NextColumn(section)) return false;
    }
    // A block taller than a whole column is drawn smaller, in one piece. So
    // is a band alone, which would otherwise lose its foot at the bottom
    // edge; it keeps its width, so that its cells stay under the columns of
    // the page header.
    double scale = 1;
    if (y_ + height > bottom_ && height > 0) scale = std::max(bottom_ - y_, 1.0) / height;
    const double across = block.size() > 1 ? scale : 1;
    const double x = left_ + column_ * columnPitch_;
    for (Band& band : block) {
      Put(band, x, y_, scale, across);
      y_ += band.Height * scale;
    }
    columnUsed_ = pageUsed_ = true;
    return true;
  }

  bool NextColumn(int section) {
    if (column_ + 1 < columns_) {
      ++column_;
      y_ = columnTop_;
      columnUsed_ = false;
      return true;
    }
    return StartPage(section);
  }

  bool StartPage(int section) {
    const int number = static_cast<int>(document_.Pages.size()) + 1;
    if (progress_.PageStarted && !progress_.PageStarted(number)) {
      stopped_ = true;
      return false;
    }
    document_.Pages.emplace_back();
    column_ = 0;
    columnUsed_ = pageUsed_ = false;
    columnTop_ = top_;
    Band header;
    header.Section = section;
    if (source_.PageHeader(number, header)) {
      Put(header, left_, top_);
      columnTop_ += header.Height;
    }
    y_ = columnTop_;
    return true;
  }

  // `scale` shrinks the band's heights and what its items hold, `across`
  // its widths.
  void Put(Band& band, double x, double y, double scale = 1, double across = 1) {
    ReportPage& page = document_.Pages.back();
    const int pageNumber = static_cast<int>(document_.Pages.size());
    for (ReportItem& item : band.Items) {
      item.Box = {x + item.Box.Left * across, y + item.Box.Top * scale, item.Box.Width * across,
                  item.Box.Height * scale};
      item.Scale *= scale;
      if (item.Data == SystemData::PageNumber) item.Text += std::to_string(pageNumber);
      if (item.Data == SystemData::DetailNumber) item.Text += std::to_string(detailNumber_);
      item.Data = SystemData::None;
      page.Items.push_back(std::move(item));
    }
    band.Items.clear();
  }

  BandSource& source_;
  const PaginationProgress& progress_;
  ReportDocument document_;
  int columns_ = 1;
  double left_ = 0, top_ = 0, bottom_ = 0, columnPitch_ = 0;
  int column_ = 0;
  double columnTop_ = 0, y_ = 0;
  bool columnUsed_ = false, pageUsed_ = false;
  int detailNumber_ = 0;
  bool stopped_ = false;
  std::vector<Band> block_;  // gathered, not yet placed
};

}  // namespace

ReportDocument Paginate(BandSource& source, const PageSetup& setup, const PaginationProgress& progress,
                        bool* stopped) {
  Flow flow(source, setup, progress);
  bool running = true;
  while (running && source.DetailNeedData()) {
    flow.CountDetail();
    Band detail;
    if (source.DetailBeforePrint(detail)) running = flow.Place(detail);
    bool anySubDetail = false;
    while (running && source.SubDetailNeedData()) {
      Band sub;
      if (source.SubDetailBeforePrint(sub)) {
        running = flow.Place(sub);
        anySubDetail = true;
      }
    }
    Band footer;
    if (running && anySubDetail && source.SubDetailFooter(footer)) running = flow.Place(footer);
  }
  if (running) flow.Finish();
  if (stopped) *stopped = flow.Stopped();
  return flow.Take();
}

}  // namespace report
