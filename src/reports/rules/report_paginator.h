// The paginator: runs a banded report and flows its bands into pages and
// page columns. A report describes itself through BandSource, whose calls
// mirror the events of a banded report: a page header before every page, a
// detail band per record while there is data, and under each detail the
// sub-detail bands while they ask for more. Each band is filled by its
// before-print call, which may also suppress it; a band may force a new
// column or page. Texts of system data receive the page number or the
// number of the detail record when the band is placed.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "reports/rules/report_document.h"

namespace report {

// Measures texts as the renderer will draw them, in report pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double TextWidth(const FontSpec& font, std::string_view text) = 0;
  // The height of a line of text of the font (that of "O").
  virtual double TextHeight(const FontSpec& font) = 0;
};

enum class BreakBefore : uint8_t {
  None,
  NewColumn,  // the next page column, or a new page from the last one
  NewPage,
};

// One printed band: its height, its items relative to its top left, and
// whether it starts a new column or page (nothing is skipped when the
// column or page holds nothing yet). A band kept with the previous one
// joins its block: the bands of a block stand together in one column,
// moving whole to the next column or page where they do not fit, and a
// block taller than a column is shrunk to its height (a band alone only
// in height, what it holds drawn smaller across its whole width).
struct Band {
  double Height = 0;
  std::vector<ReportItem> Items;
  BreakBefore Break = BreakBefore::None;
  bool KeepWithPrevious = false;
  // The part of the report the band belongs to (a report printed in
  // several passes over its records numbers them); the page header is
  // asked for the part of the band that opens the page.
  int Section = 0;
};

class BandSource {
 public:
  virtual ~BandSource() = default;

  // Fills the header of page `page` (from 1), printed across the top of
  // every page; false when the report has none. `band.Section` comes in as
  // the section of the band that opens the page: the paginator places a
  // band once the next one is read, so the report may have moved on.
  virtual bool PageHeader(int page, Band& band);

  // True while there is another detail record; each true is one record,
  // printed or not, and counts for the detail number.
  virtual bool DetailNeedData() = 0;
  // Fills the record's band; false suppresses it (it takes no space).
  virtual bool DetailBeforePrint(Band& band) = 0;

  // After each detail record, the sub-detail bands while this says true.
  virtual bool SubDetailNeedData();
  virtual bool SubDetailBeforePrint(Band& band);
  // The band that closes the sub-details of a record; false for none.
  virtual bool SubDetailFooter(Band& band);
};

struct PaginationProgress {
  // Called as each new page begins; false stops the run, leaving the pages
  // made so far.
  std::function<bool(int page)> PageStarted;
};

// Runs the report over the page set-up. A report without a printed band
// has no pages. A band or block taller than a whole column is placed at
// the top of a fresh one and shrunk to its height; a band alone keeps its
// width. `stopped` (when given) tells whether the progress callback
// stopped the run.
ReportDocument Paginate(BandSource& source, const PageSetup& setup, const PaginationProgress& progress = {},
                        bool* stopped = nullptr);

}  // namespace report
