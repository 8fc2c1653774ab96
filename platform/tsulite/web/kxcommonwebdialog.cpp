#include "tsulite/web/kxcommonwebdialog.h"

#include "tsulite/web/kxwebviewcontainer.h"

#include <QStackedLayout>

namespace tsulite {

KxCommonWebDialog::KxCommonWebDialog(QWidget *parent, int width, int height, bool modal,
                                     bool resizable, int kind)
    : QDialog(parent)
    , m_container(new KxWebViewContainer(this))
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(modal);
    (new QStackedLayout(this))->addWidget(m_container);
    if (resizable)
        resize(width, height);
    else
        setFixedSize(width, height);

    connect(m_container, &KxWebViewContainer::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_container, &KxWebViewContainer::closeRequested, this, &QWidget::close);
}

void KxCommonWebDialog::load(const QUrl &url)
{
    m_container->load(url);
}

} // namespace tsulite
