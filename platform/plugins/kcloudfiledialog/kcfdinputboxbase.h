#pragma once

#include <QMap>
#include <QStringList>

#include <functional>

class QWidget;

/// One run of the suite's file dialog, from the export "CreateCfdInputBoxProxy" of
/// "kcloudfiledialog". The caller owns it.
class KCfdInputBoxBase
{
public:
    using Options = QMap<QString, QString>;

    virtual ~KCfdInputBoxBase() = default;

    virtual void configure(int style, int flags, const Options &options, Options *result,
                           bool modeless) = 0;
    /// Returns the chosen paths when the dialog closes: none when it was cancelled, or when its
    /// parent was destroyed meanwhile.
    virtual QStringList run(QWidget *parent, bool isOpenDialog,
                            std::function<void()> completion) = 0;
};
