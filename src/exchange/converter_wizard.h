// What the import and the export wizard share: two pages that choose a
// school-management system and then do what its item asks (close, say that
// the export is complete, or start the system's converter and wait for it).
//
//   page 1  the notice, the radio group "RadioGroup1" of the systems, and
//           "&Siguiente" (enabled once an item is chosen). Showing it writes
//           [Transformadores] Transformado=0 into Zedavozi.ini.
//   page 2  the item's action. A converter is started with the command word
//           and the window's handle (16 upper-case hexadecimal digits); the
//           wizard then reads the key every 200 ms, the window staying live.
//           Once the converter has set the key it has 10 seconds to end
//           before it is stopped; then the wizard closes. "&Anterior" stops
//           the converter and goes back to page 1.
//   "Cerrar" (and Esc) stop the converter and close the wizard.
//
// A converter that is not configured or cannot be started is said in a
// message, and the wizard is back on page 1: nothing waits on a converter
// that is not running.
#pragma once

#include <QDialog>
#include <QTimer>
#include <chrono>
#include <span>
#include <vector>

#include "exchange/converter_process.h"
#include "exchange/rules/exchange_items.h"
#include "widgets/form_base.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class ConverterWizard : public Form<QDialog> {
  Q_OBJECT

 public:
  void BSiguienteClick();
  void BAnteriorClick();
  void BCerrarClick();

  int Page() const { return page_; }
  // The import wizard's result: the chosen item's index, -1 after "Cerrar".
  int Tag() const { return tag_; }
  // The chosen item, -1 while none is.
  int ItemIndex() const;
  // Page 2 is waiting for the converter (also while it ends).
  bool Waiting() const;
  // How often the wait has read the key, for the tests of the wait.
  int KeyReads() const { return keyReads_; }

  QGroupBox* RadioGroup1() const { return radioGroup_; }
  QRadioButton* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  QLabel* LTexto11() const { return notice_; }
  QLabel* LEsperando() const { return waiting_; }
  QPushButton* BAnterior() const { return bAnterior_; }
  QPushButton* BSiguiente() const { return bSiguiente_; }
  QPushButton* BAyuda() const { return bAyuda_; }
  QPushButton* BCerrar() const { return bCerrar_; }

  // How long a converter that has set the key may take to end (10 seconds
  // unless a test shortens it).
  static void SetExitGrace(std::chrono::milliseconds grace);

 protected:
  ConverterWizard(QWidget* owner, exchange::ExchangeDirection direction, const char* name, const char* caption,
                  const char* notice, const char* closeText, QSize client);

  // Shows the current page and does its work.
  void ShowPage();
  // Starts the item's converter; false after the message of why it did not
  // start.
  bool RunConverter(const exchange::ExchangeItem& item);

  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  void RunChoice();
  void StartWait();
  void ReadKey();
  void ConverterDone();
  void StopConverter();
  void Close();
  void UpdateButtons();

  const exchange::ExchangeDirection direction_;
  const std::span<const exchange::ExchangeItem> choices_;
  int page_ = 1;
  int tag_ = 0;
  int keyReads_ = 0;
  bool keySet_ = false;

  ConverterProcess converter_;
  QTimer poll_;
  QTimer grace_;
  QTimer killAfter_;

  QLabel* notice_;
  QGroupBox* radioGroup_;
  QButtonGroup* buttons_;
  std::vector<QRadioButton*> items_;
  QLabel* waiting_;
  QPushButton* bAnterior_;
  QPushButton* bSiguiente_;
  QPushButton* bAyuda_;
  QPushButton* bCerrar_;
};
