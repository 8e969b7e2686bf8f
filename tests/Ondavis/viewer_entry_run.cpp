// The viewer's entry run in-process with a stand-in window: Qt's own options
// go to Qt only, the start files reach the window, Ctrl-C in the event loop
// ends with 0 and before the window with -1.
#include "ViewerEntry.h"
#include "icon/OndavisIconPicture.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <vector>

// googletest finds this overload by argument-dependent lookup, so it must stay in QString's own
// global namespace; inside the anonymous namespace below, failure messages would not use it.
inline void PrintTo(const QString &clstrValue, std::ostream *pclOut)
{
  *pclOut << '"' << clstrValue.toStdString() << '"';
}

namespace
{
// Owned argv for one run.
struct CArguments
{
  explicit CArguments(std::initializer_list<const char *> clList)
  {
    // The arguments are copied because argv strings are writable while the literals are const.
    // Pointers are taken in a second pass, when m_clBytes no longer grows and its strings stay
    // put.
    for (const char *psz : clList)
      m_clBytes.emplace_back(psz);
    for (QByteArray &cl : m_clBytes)
      m_apsz.push_back(cl.data());
    // argv ends with a null pointer that argc does not count: ten arguments give eleven pointers
    // and an iCount of 10.
    m_apsz.push_back(nullptr);
    iCount = int(m_clBytes.size());
  }
  char **Argv() { return m_apsz.data(); }
  int iCount = 0;

private:
  std::vector<QByteArray> m_clBytes;
  std::vector<char *> m_apsz;
};

TEST(ViewerEntryRun, StartFilesReachTheWindowAndCtrlCEndsTheLoop)
{
  CArguments clArguments{"Ondavis",   "-style", "fusion", "--debug", "a.mf",
                         "--TOKEN=1", "b.mfdb", "c.mf",   "d.mf",    "e.mf"};
  QStringList clstrlReceived;
  QString clstrStyle;
  bool bShown = false;
  ViewerEntry::StructWindowHooks stHooks;
  stHooks.fnCreate = [&]
  {
    // The style is read inside the hook because main creates no QApplication; one exists only
    // while Run is at work.
    clstrStyle = QApplication::style()->name();
    auto *pclWindow = new QWidget;
    // Once the loop runs and the window is up, the operator presses Ctrl-C.
    QTimer::singleShot(0, pclWindow,
                       [&bShown, pclWindow]
                       {
                         // Visibility is recorded before the signal ends the loop. If the timer
                         // never fires, bShown stays false and the test fails.
                         bShown = pclWindow->isVisible();
                         std::raise(SIGINT);
                       });
    return pclWindow;
  };
  stHooks.fnStartFiles = [&](QWidget *, const QStringList &clstrlFiles) { clstrlReceived = clstrlFiles; };
  const int iResult = ViewerEntry::Run(clArguments.iCount, clArguments.Argv(), stHooks);
  EXPECT_EQ(iResult, 0);
  EXPECT_TRUE(bShown);
  EXPECT_EQ(clstrStyle.toLower(), "fusion");
  // Of the nine arguments after the program name, "-style" and "fusion" are gone. The other seven
  // arrive in their order, options still among the files.
  EXPECT_EQ(clstrlReceived, (QStringList{"--debug", "a.mf", "--TOKEN=1", "b.mfdb", "c.mf", "d.mf", "e.mf"}));
  EXPECT_GE(ulProgramVersion, 0x190C010Eu);
}

TEST(ViewerEntryRun, WindowIconIsTheProgramPictureFromTheResource)
{
  CArguments clArguments{"Ondavis"};
  QList<QSize> clSizes;
  QImage clResource;
  ViewerEntry::StructWindowHooks stHooks;
  stHooks.fnCreate = [&]
  {
    clSizes = QApplication::windowIcon().availableSizes();
    // QImage's comparison looks at the pixel format too, so the conversion keeps the result
    // independent of the format the PNG reader picks.
    clResource = QImage(QStringLiteral(":/Ondavis/Ondavis.png")).convertToFormat(QImage::Format_RGBA8888);
    auto *pclWindow = new QWidget;
    QTimer::singleShot(0, pclWindow, [] { std::raise(SIGINT); });
    return pclWindow;
  };
  EXPECT_EQ(ViewerEntry::Run(clArguments.iCount, clArguments.Argv(), stHooks), 0);
  // The build rendered the picture into the resource; the window took it.
  EXPECT_TRUE(clSizes.contains(QSize(256, 256)));
  ASSERT_EQ(clResource.size(), QSize(256, 256));
  const QImage clPicture = OndavisIcon_Picture(256);
  EXPECT_EQ(clResource, clPicture);
  // Two equally blank pictures would pass the comparison above; a transparent corner and an opaque
  // centre rule that out.
  EXPECT_EQ(clResource.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(clResource.pixelColor(128, 128).alpha(), 255);
}

TEST(ViewerEntryRun, CtrlCBeforeTheWindowEndsWithMinusOne)
{
  CArguments clArguments{"Ondavis", "a.mf"};
  bool bCreated = false;
  ViewerEntry::StructWindowHooks stHooks;
  stHooks.fnBeforeWindow = [] { std::raise(SIGINT); };
  stHooks.fnCreate = [&bCreated]
  {
    bCreated = true;
    return new QWidget;
  };
  EXPECT_EQ(ViewerEntry::Run(clArguments.iCount, clArguments.Argv(), stHooks), -1);
  // A null window also gives -1, as the next test shows, so only this flag proves that fnCreate
  // was not called.
  EXPECT_FALSE(bCreated);
}

TEST(ViewerEntryRun, FailedWindowEndsWithItsCode)
{
  CArguments clArguments{"Ondavis"};
  ViewerEntry::StructWindowHooks stHooks;
  stHooks.fnCreate = [] { return new QWidget; };
  // No hook raises a signal in this test, so nothing would end an event loop: Run has to return
  // the failure code without entering it.
  stHooks.fnFailureCode = [](QWidget *) { return -1000; };
  EXPECT_EQ(ViewerEntry::Run(clArguments.iCount, clArguments.Argv(), stHooks), -1000);
  // fnFailureCode is still set here, yet the result is -1 and not -1000: a null window has its own
  // code.
  stHooks.fnCreate = []() -> QWidget * { return nullptr; };
  EXPECT_EQ(ViewerEntry::Run(clArguments.iCount, clArguments.Argv(), stHooks), -1);
}
} // namespace

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
