#pragma once

#include <QFileDialog>

/// Asks where a download belongs. The answer is empty when the user cancels, and when the parent is
/// destroyed while the dialog is open.
class KDownloadFileDialog
{
public:
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileName,
                                   const QString &filter);
    static QString getExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &directory, QFileDialog::Options options);
};
