// The measurement view of the "Measure Information" dock: the live or stored
// spectrum with its analysis, job editing and search toolbars.
//
// For now a small view: it counts the document's view updates and shows the
// active view set's newest spectrum as text, fills its toolbars with the
// codes it handles and takes the view codes the menus send.
#pragma once

#include <QWidget>

class COndavisDoc;
class QLabel;
class QToolBar;

class CWidgetViewMeasurement : public QWidget
{
  Q_OBJECT
public:
  CWidgetViewMeasurement(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetViewMeasurement() override;

  // Type 0 analysis tools, 2 job editing, 3 search.
  void FillMainToolBar(QToolBar *pclToolBar, int lType);
  quint64 UpdateCount() const { return m_ullUpdates; }

signals:
  void Signal_Update_Menu();

public slots:
  void Slot_Spectrum_Action(int lType);
  void Slot_ViewMeasurement_Update();

private:
  COndavisDoc *m_pclDoc = nullptr;
  QLabel *m_pclLabel = nullptr;
  quint64 m_ullUpdates = 0;
};
