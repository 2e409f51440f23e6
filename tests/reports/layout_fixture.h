// What the tests of the layouts and their editors share: a measurer of
// fixed glyphs (7 x 13 pixels), a font of another face, and the emptied
// model with the default settings and the default layouts.
#pragma once

#include <string_view>

#include "engine/model/text_utilities.h"
#include "reports/rules/report_paginator.h"
#include "storage/cell_layout.h"
#include "storage/settings_file.h"
#include "support/model_fixture.h"

namespace layout_fixture {

class FixedMeasurer : public report::TextMeasurer {
 public:
  double TextWidth(const report::FontSpec&, std::string_view text) override { return 7.0 * text.size(); }
  double TextHeight(const report::FontSpec&) override { return 13; }
};

inline FontRecord Courier(int size) {
  FontRecord font = DefaultFont();
  SetField(font.FaceName, "Courier New");
  font.Size = size;
  return font;
}

// The emptied model, its settings and its layouts as a new program has them.
class DefaultLayoutsFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    SetDefaultSettings();
  }
};

}  // namespace layout_fixture
