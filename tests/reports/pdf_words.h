// Reading a PDF back with poppler's tools: a tool's output, and the words
// of each page where pdftotext -bbox places them.
#pragma once

#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_text.h"
#include "reports/report_fonts.h"
#include "reports/rules/report_document.h"

namespace pdf_words {

// The standard output of a poppler tool; fails the test when it fails.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(30000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;  // points from the page's top left
};

// The words of each page, as pdftotext -bbox places them.
inline std::vector<std::vector<Word>> Words(const std::string& pdf) {
  const QString html = RunTool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
  std::vector<std::vector<Word>> pages;
  const QRegularExpression page("<page "), word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& part : html.split(page).mid(1)) {
    std::vector<Word>& words = pages.emplace_back();
    for (auto match = word.globalMatch(part); match.hasNext();) {
      const QRegularExpressionMatch m = match.next();
      words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble()});
    }
  }
  return pages;
}

// The first word of that text starting right of `rightOf`.
inline std::optional<Word> First(const std::vector<Word>& words, const QString& text, double rightOf = -1) {
  for (const Word& w : words) {
    if (w.text == text && w.xMin > rightOf) return w;
  }
  return std::nullopt;
}

// Expects the word inside a cell of a timetable grid: across the column from
// the day's name to the next day's, down the row from the hour's label to the
// next hour's. The hour labels are the first words of their text left of
// Monday's column and below the day names.
inline void ExpectInCell(const std::vector<Word>& words, const Word& word, const Word& monday, const Word& day,
                         const Word& nextDay, const QString& hour, const QString& nextHour) {
  std::optional<Word> top, bottom;
  for (const Word& w : words) {
    if (w.xMax > monday.xMin || w.yMin < monday.yMax) continue;
    if (w.text == hour && !top) top = w;
    if (w.text == nextHour && !bottom) bottom = w;
  }
  ASSERT_TRUE(top && bottom);
  EXPECT_GE(word.xMin, day.xMin - 3);
  EXPECT_LE(word.xMax, nextDay.xMin);
  EXPECT_GE(word.yMin, top->yMin - 1);
  EXPECT_LE(word.yMax, bottom->yMin);
}

// The texts of a report's page read back from its PDF: each word goes to
// the text item of its line whose box begins last at or left of it. The
// words of an item in reading order, joined by blanks, and where their ink
// begins and ends (points).
struct ReadText {
  const report::ReportItem* Item = nullptr;
  std::vector<Word> Words;
  QString Text() const {
    QStringList texts;
    for (const Word& w : Words) texts << w.text;
    return texts.join(' ');
  }
};

inline std::vector<ReadText> ReadTexts(const report::ReportPage& page, const std::vector<Word>& words) {
  constexpr double kPoints = 0.75;  // per report pixel
  std::vector<ReadText> texts;
  for (const report::ReportItem& item : page.Items) {
    if (item.Kind == report::ItemKind::Text && !item.Text.empty()) texts.push_back({&item, {}});
  }
  for (const Word& w : words) {
    const double middle = (w.yMin + w.yMax) / 2;
    ReadText* owner = nullptr;
    for (ReadText& text : texts) {
      const report::Rect& box = text.Item->Box;
      if (middle < box.Top * kPoints || middle > box.Bottom() * kPoints) continue;
      if (box.Left * kPoints > w.xMin + 0.5) continue;
      if (!owner || box.Left > owner->Item->Box.Left) owner = &text;
    }
    if (owner) owner->Words.push_back(w);
  }
  for (ReadText& text : texts) {
    std::sort(text.Words.begin(), text.Words.end(), [](const Word& a, const Word& b) {
      return a.yMin + 1 < b.yMin || (std::abs(a.yMin - b.yMin) <= 1 && a.xMin < b.xMin);
    });
  }
  return texts;
}

// A blank's width in points as the item prints it, less what rounding the
// report's measures to whole pixels may take from it.
inline double BlankPoints(const report::ReportItem& item) {
  const double blank = QFontMetricsF(report::ReportFont(item.Font)).horizontalAdvance(QLatin1Char(' '));
  return (blank - 0.5) * item.Scale * 0.75;
}

// Expects every text of the page whole inside its box (neither cut nor run
// into the next), left of the paper's usable width (`rightEdge` report
// pixels), and a blank's width at least from the texts beside it on its
// line.
inline void ExpectTextsWholeAndApart(const report::ReportPage& page, const std::vector<Word>& words,
                                     double rightEdge) {
  constexpr double kPoints = 0.75;
  const std::vector<ReadText> texts = ReadTexts(page, words);
  for (const ReadText& text : texts) {
    const report::Rect& box = text.Item->Box;
    const QString expected = platform::ToQString(text.Item->Text).simplified();
    EXPECT_EQ(text.Text(), expected) << "the text at " << box.Left << "," << box.Top;
    for (const Word& w : text.Words) {
      EXPECT_LE(w.xMax, box.Right() * kPoints + 0.3) << expected.toStdString() << " passes its box";
      EXPECT_LE(w.xMax, rightEdge * kPoints + 0.3) << expected.toStdString() << " passes the paper's edge";
    }
  }
  for (const ReadText& left : texts) {
    for (const ReadText& right : texts) {
      if (&left == &right) continue;
      for (const Word& u : left.Words) {
        for (const Word& v : right.Words) {
          const bool sameLine = std::min(u.yMax, v.yMax) - std::max(u.yMin, v.yMin) > 1;
          if (!sameLine || v.xMax <= u.xMin + 0.1) continue;  // elsewhere, or left of u
          EXPECT_GE(v.xMin - u.xMax, BlankPoints(*left.Item) - 0.1)
              << u.text.toStdString() << " and " << v.text.toStdString() << " run together";
        }
      }
    }
  }
}

// Expects each text of the page that is wider than its box printed up to
// a whole letter and no further: its words read back are its first
// letters (all of them where the last one's ink still stands inside the
// box, its advance only passing it), and none passes the box's right edge
// (a report pixel at most, what the last letter's advance may reach past
// its ink). The number of such texts.
inline int ExpectCutTextsInsideTheirBoxes(const report::ReportPage& page, const std::vector<Word>& words) {
  constexpr double kPoints = 0.75;
  int cut = 0;
  for (const ReadText& text : ReadTexts(page, words)) {
    const report::ReportItem& item = *text.Item;
    const QString whole = platform::ToQString(item.Text);
    if (item.WordWrap ||
        QFontMetricsF(report::ReportFont(item.Font)).horizontalAdvance(whole) * item.Scale <= item.Box.Width) {
      continue;
    }
    ++cut;
    // Its first letters, then the mark that it is cut.
    QString read = QString(text.Text()).remove(' ');
    EXPECT_TRUE(read.endsWith(QChar(0x2026))) << read.toStdString() << " of " << whole.toStdString()
                                              << " does not show that it is cut";
    read.chop(1);
    EXPECT_TRUE(QString(whole).remove(' ').startsWith(read))
        << read.toStdString() << " of " << whole.toStdString();
    for (const Word& w : text.Words) {
      EXPECT_LE(w.xMax, (item.Box.Right() + 1) * kPoints) << w.text.toStdString() << " passes its box";
    }
  }
  return cut;
}

// Expects no word under a cell's mark of the entries its lines could not
// take (" +2", white over the end of the cell's last line): the texts of
// that line end before the mark's box, as the page shows them, and hold
// nothing it hides; the count reads on their line, level with the word
// nearest left of it in the same size. The number of marks.
inline int ExpectNoWordUnderTheMarks(const report::ReportPage& page, const std::vector<Word>& words) {
  constexpr double kPoints = 0.75;
  const QRegularExpression markText(R"( \+\d+)");
  int marks = 0;
  for (const report::ReportItem& item : page.Items) {
    if (item.Kind != report::ItemKind::Text || !item.Opaque ||
        !markText.match(platform::ToQString(item.Text), 0, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()) {
      continue;
    }
    ++marks;
    const report::Rect& box = item.Box;
    const QString own = platform::ToQString(item.Text).trimmed();
    const Word* count = nullptr;
    const Word* beside = nullptr;
    for (const Word& w : words) {
      const bool sameLine = std::min(w.yMax, box.Bottom() * kPoints) - std::max(w.yMin, box.Top * kPoints) > 1;
      if (!sameLine || w.xMin >= box.Right() * kPoints) continue;
      if (w.text == own && w.xMin >= box.Left * kPoints) {  // the mark itself
        count = &w;
        continue;
      }
      // A letter's advance may reach a report pixel past its ink.
      EXPECT_LE(w.xMax, (box.Left + 1) * kPoints) << w.text.toStdString() << " lies under " << own.toStdString();
      if (!beside || w.xMax > beside->xMax) beside = &w;
    }
    EXPECT_NE(count, nullptr) << own.toStdString();
    if (count && beside && std::abs((count->yMax - count->yMin) - (beside->yMax - beside->yMin)) < 0.3) {
      EXPECT_NEAR(count->yMin, beside->yMin, 0.5) << own.toStdString() << " stands off the line of "
                                                  << beside->text.toStdString();
    }
  }
  return marks;
}

}  // namespace pdf_words
