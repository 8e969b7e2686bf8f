// The stored-measurement panel of the tool box: the measurement tree of the
// open database, and the "Fast access to times" toolbar with find first and
// last, collapse, and replay from, before or after the measurement shown.
#pragma once

#include <QPointer>
#include <QWidget>

class COndavisDoc;
class CTreeViewLocationTime;
class QToolBar;
class QVBoxLayout;

class CWidgetLocationTime : public QWidget
{
  Q_OBJECT
public:
  CWidgetLocationTime(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetLocationTime() override;

  // Fills the toolbar anew, emptying it first; lType 0 is the only kind.
  void CreateToolBar(QToolBar *pclToolBar, int lType = 0);

  CTreeViewLocationTime *TreeView() const { return m_pclTree; }

public slots:
  void UpdateRecordCfg();
  void Raw_Step_Measure_Last();
  void Raw_Step_Measure_Next();
  void Raw_Step_Measure_CollapseAll();
  void Raw_Tool_Play_Start();
  void Raw_Tool_Play_Replay_10s();
  void Raw_Tool_Play_Replay_30s();
  void Raw_Tool_Play_Replay_60s();
  void Raw_Tool_Play_Replay_5m();
  void Raw_Tool_Play_Replay_10m();
  void Raw_Tool_Play_Skip_10s();
  void Raw_Tool_Play_Skip_30s();
  void Raw_Tool_Play_Skip_60s();
  void Raw_Tool_Play_Skip_5m();
  void Raw_Tool_Play_Skip_10m();

private:
  // Replays the measurement shown, tOffsetMs after its time.
  void Raw_Play(qint64 tOffsetMs);

  COndavisDoc *m_pclDoc = nullptr;
  CTreeViewLocationTime *m_pclTree = nullptr;
  QVBoxLayout *m_pclLayout = nullptr;
  QPointer<QToolBar> m_pclToolBar;
};
