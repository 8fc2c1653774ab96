#pragma once

#include <QStringList>

#include <functional>
#include <optional>

class KCfdInputBoxBase;
class QDialog;
class QFileDialog;
class QObject;
class QWidget;

// The add-on's one way of showing a modal dialog, and of waiting for one.
//
// A page can call a method faster than any user answers. Were each call to wait in a loop of its
// own, every loop would start inside the last one until the stack gave out, so a view has at most
// one modal dialog at a time: whatever asks for another while one is open is refused at once.
// The view is the object that stands for a page, its bridge or its dialog, and a dialog that it
// shows may outlive it, or die before it.

/// The reason given to a script call that finds its view's dialog open.
inline constexpr char kDialogOpen[] = "a dialog is open already";

/// True while a dialog of the view is open.
bool hasModalDialog(const QObject *view);

/// Makes the dialog, shows it modal to its window, and returns at once. `done` runs with the dialog
/// and its result when it has finished, when the view has no dialog open any longer; the dialog is
/// deleted later. False, and nothing made, when the view has a dialog open already. Nothing runs
/// when the view dies first, and the view's dialog ends when the dialog dies.
bool openModalDialog(QObject *view, const std::function<QDialog *()> &makeDialog,
                     std::function<void(QDialog &dialog, int result)> done);

/// Runs the dialog and waits for it, for what must have its answer before it returns. Anything,
/// the view and the dialog included, may be destroyed meanwhile. Nothing, and the dialog deleted,
/// when the view has a dialog open already; the dialog is deleted when it returns too.
std::optional<int> execModalDialog(QObject *view, QDialog *dialog);

/// Runs the cloud file dialog, which answers when it closes. Nothing when the view has a dialog
/// open already.
std::optional<QStringList> runCloudFileDialog(QObject *view, KCfdInputBoxBase &box, QWidget *parent,
                                              bool isOpenDialog);

/// A save dialog set up as the suite's download dialog is: a name without an extension gets the
/// filter's, and replacing a file is confirmed.
QFileDialog *newSaveFileDialog(QWidget *parent, const QString &caption, const QString &fileName,
                               const QString &filter);
QFileDialog *newFolderDialog(QWidget *parent, const QString &caption, const QString &folder);
/// What the user chose in a finished file dialog: empty when it was cancelled.
QString chosenPath(QDialog &dialog, int result);
