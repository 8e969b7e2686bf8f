// The save step both named-entry dialogs (job presets, search events) share:
// a similar entry is offered for replacement ("Double entry"), otherwise the
// entry is appended up to the list limit or replaces the entry of the same
// name ("Replace entry"). The rules for "similar" and "same name" stay with
// each dialog.
#pragma once

#include "CDialogSeam.h"

#include <QList>
#include <algorithm>
#include <functional>

class CDlgWidgetSlots;
class QDialog;
class QVBoxLayout;

constexpr int SAVE_ENTRY_LIST_MAX = 32;

// The texts, translated in each dialog's own context.
struct StructSaveEntryTexts
{
  QString clstrError;       // "Error"
  QString clstrLimit;       // "The maximum number of 32 entries cannot be exceeded!"
  QString clstrDouble;      // "Double entry"
  QString clstrSimilar;     // "Similar entry with name '%1' already exists, save anyway?"
  QString clstrReplace;     // "Replace entry"
  QString clstrReplaceText; // "Should the entry with the same name be replaced?"
  QString clstrNoName;      // "Please set name!"
  QString clstrTooLong;     // "The Name is to long!"
  QString clstrNameLabel;   // "Name:"
  QString clstrOk;          // "Ok"
  QString clstrOkTip;       // "Accept and use the new setting."
  QString clstrCancel;      // "Cancel"
  QString clstrCancelTip;   // "Cancel current settings"
};

// The frame both dialogs share. The top layout of pclDialog with the name row
// first: the label into slot 0, pclName into slot 1.
QVBoxLayout *Raw_SaveEntry_BeginGui(QDialog *pclDialog, CDlgWidgetSlots &clSlots, const StructSaveEntryTexts &stTexts,
                                    QWidget *pclName);
// The last row: Ok (never the default button) runs fnSave, Cancel rejects.
void Raw_SaveEntry_EndGui(QDialog *pclDialog, QVBoxLayout *pclLayout, CDlgWidgetSlots &clSlots, int iOkSlot,
                          int iCancelSlot, const StructSaveEntryTexts &stTexts, const std::function<void()> &fnSave);
// The name in slot 1 as UTF-8; an empty one, or one longer than iBytesMax
// bytes, is refused with an error box.
bool Raw_SaveEntry_ReadName(QWidget *pclParent, const CDlgWidgetSlots &clSlots, const StructSaveEntryTexts &stTexts,
                            int iBytesMax, QByteArray &clName);

// Returns true when the list changed and the dialog may close; false leaves
// the list as it was (a refused or cancelled save).
template <typename TEntry>
bool Raw_SaveEntry(QWidget *pclParent, const StructSaveEntryTexts &stTexts, QList<TEntry> &clList, TEntry &stEntry,
                   const std::function<int(const QList<TEntry> &, const TEntry &)> &fnIndexOfSimilar,
                   const std::function<QString(const TEntry &)> &fnName,
                   const std::function<int(const QList<TEntry> &, const QString &)> &fnIndexOfName,
                   const std::function<void(TEntry &)> &fnPrepareNew)
{
  const int iSimilar = fnIndexOfSimilar(clList, stEntry);
  if (iSimilar >= 0)
  {
    const QString clstrText = stTexts.clstrSimilar.arg(fnName(clList.at(iSimilar)));
    if (CDialogSeam::Message(pclParent, QMessageBox::Question, stTexts.clstrDouble, clstrText,
                             QMessageBox::Yes | QMessageBox::Abort) != QMessageBox::Yes)
      return false;
    const int iNamed = fnIndexOfName(clList, fnName(stEntry));
    clList[iSimilar] = stEntry;
    // The new name occurs only once.
    if (iNamed >= 0 && iNamed != iSimilar)
      clList.removeAt(iNamed);
    return true;
  }

  if (fnPrepareNew)
    fnPrepareNew(stEntry);
  const int iNamed = fnIndexOfName(clList, fnName(stEntry));
  if (iNamed < 0)
  {
    if (clList.size() >= SAVE_ENTRY_LIST_MAX)
    {
      CDialogSeam::Message(pclParent, QMessageBox::Critical, stTexts.clstrError, stTexts.clstrLimit, QMessageBox::Ok);
      return false;
    }
    clList.append(stEntry);
    return true;
  }
  if (CDialogSeam::Message(pclParent, QMessageBox::Question, stTexts.clstrReplace, stTexts.clstrReplaceText,
                           QMessageBox::Yes | QMessageBox::Abort) != QMessageBox::Yes)
    return false;
  clList[iNamed] = stEntry;
  return true;
}

// Index of the first entry fnMatch accepts; -1 when none does.
template <typename TEntry, typename TMatch> int Raw_SaveEntry_IndexWhere(const QList<TEntry> &clList, TMatch fnMatch)
{
  const auto it = std::find_if(clList.cbegin(), clList.cend(), fnMatch);
  return it == clList.cend() ? -1 : int(it - clList.cbegin());
}

// A NUL-terminated UTF-8 name field as text.
template <size_t N> QString Raw_NameOf(const char (&szName)[N])
{
  return QString::fromUtf8(szName, qsizetype(qstrnlen(szName, N)));
}

// Writes clstrName (already checked to fit) into a NUL-terminated field.
template <size_t N> void Raw_SetName(char (&szName)[N], const QByteArray &clName)
{
  std::fill(szName, szName + N, '\0');
  std::copy_n(clName.constData(), qMin(size_t(clName.size()), N - 1), szName);
}
