// The result tool view below the measurement view: waterfall or level over
// time of the shown job.
//
// For now a small view: an empty area with its toolbar and the two view
// codes it handles.
#pragma once

#include <QWidget>

class COndavisDoc;
class QToolBar;

class CWidgetViewToolResult : public QWidget
{
  Q_OBJECT
public:
  CWidgetViewToolResult(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetViewToolResult() override;

  void FillMainToolBar(QToolBar *pclToolBar);

public slots:
  void Slot_Spectrum_Action(int lType);

private:
  COndavisDoc *m_pclDoc = nullptr;
};
