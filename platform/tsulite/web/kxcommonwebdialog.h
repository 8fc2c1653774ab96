#pragma once

#include <QDialog>

class KxWebViewContainer;

namespace tsulite {

/// A dialog around a web page that has no script object. It takes the page's title, and deletes
/// itself when it is closed.
class KxCommonWebDialog : public QDialog
{
    Q_OBJECT

public:
    /// The kind says what the dialog is for, in its maker's own numbering.
    KxCommonWebDialog(QWidget *parent, int width, int height, bool modal, bool resizable,
                      int kind = 0);

    void load(const QUrl &url);
    int kind() const { return m_kind; }

private:
    KxWebViewContainer *m_container;
    int m_kind;
};

} // namespace tsulite
