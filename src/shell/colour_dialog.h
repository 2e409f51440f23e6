// The colour and brush-style dialog: how a subject or a connection is
// painted in the timetables (background colour, text colour, and the fill
// pattern used when printing). The subject-colour panel, the connection
// panel and the template editor open it with their own caption.
//
// A colour list chooses on a double click only; a single click just moves
// the selection. The left sample shows the chosen fill pattern, the right
// one the background as a solid fill.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>

#include "widgets/form_base.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// A shape filled with a colour in a brush style, as the samples show it.
class BrushSample : public QWidget {
 public:
  explicit BrushSample(QWidget* parent = nullptr);
  void SetBrush(const QColor& colour, Qt::BrushStyle style);
  QColor BrushColour() const { return colour_; }
  Qt::BrushStyle Style() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_ = Qt::white;
  Qt::BrushStyle style_ = Qt::SolidPattern;
};

class TFormColor : public Form<QDialog> {
  Q_OBJECT

 public:
  explicit TFormColor(QWidget* owner = nullptr);

  // The dialog's own preset, which a caller with no colour to give keeps.
  static constexpr int32_t DefaultBackground = 0x00FFFFFF;
  static constexpr int32_t DefaultText = 0;

  // Preset by the caller before the dialog shows; what the user chose
  // after OK. Colours are colour values (0x00BBGGRR); the brush style is
  // the code 0 to 7 the records keep.
  int32_t BackgroundColour = DefaultBackground;
  int32_t TextColour = DefaultText;
  int32_t BrushStyle = 0;

  // Made, translated, given `caption`, preset from the three values and
  // shown modally. True after OK, with the three values the user chose;
  // false after Cancel, the values untouched.
  static bool Run(QWidget* owner, const QString& caption, int32_t& background, int32_t& text, int32_t& brushStyle);

  // On every activation: the samples, the lists' selections and the style
  // list show the three values.
  void FormActivate();
  void fcColorListFondoDblClick();
  void fcColorListLetraDblClick();
  void ComboBoxEstiloChange();
  // The platform's colour dialog for the background.
  void BOtrosColoresClick();

  QListWidget* fcColorListFondo() const { return fondo_; }
  QListWidget* fcColorListLetra() const { return letra_; }
  QComboBox* ComboBoxEstilo() const { return estilo_; }
  BrushSample* ShapeMuestra() const { return shape_; }
  BrushSample* ShapeMuestraSolido() const { return shapeSolid_; }
  QLabel* LabelMuestra() const { return label_; }
  QLabel* LabelMuestraSolido() const { return labelSolid_; }
  QPushButton* BOK() const { return ok_; }
  QPushButton* BCancelar() const { return cancel_; }

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowBackground();
  void ShowText();

  QListWidget* fondo_;
  QListWidget* letra_;
  QComboBox* estilo_;
  BrushSample* shape_;
  BrushSample* shapeSolid_;
  QLabel* label_;
  QLabel* labelSolid_;
  QPushButton* others_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
