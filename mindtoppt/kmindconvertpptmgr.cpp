#include "mindtoppt/kmindconvertpptmgr.h"

#include "core/services/reporting.h"
#include "core/services/storemodules.h"

#include <tsulite/app/kpluginmanager.h>
#include <tsulite/lite/klitetoastwidget.h>
#include <zeb/pluginconfig.h>

#include <QApplication>
#include <QSharedMemory>

namespace {

constexpr char kAiEntryPlugin[] = "kaidenentrylite";
constexpr char kLocalPagePlugin[] = "kwebmindconvertppt";

bool refuseLocalPage(const char *reason)
{
    logWarning("KMindConvertPptMgr::canOpenWebMind2PptDlg", reason);
    return false;
}

KLiteToastWidget *newToast()
{
    constexpr int kFadeMs = 500;
    constexpr int kStayMs = 2000;
    auto *toast = new KLiteToastWidget(nullptr, Qt::Tool);
    toast->setMessageType(KLiteToastWidget::InfoMessage);
    toast->setShowUpDuration(kFadeMs);
    toast->setStayDuration(kStayMs);
    toast->setIconType(KLiteToastWidget::InfoIcon);
    toast->setShowOffDuration(kFadeMs);
    toast->setAutoHide(true);
    toast->setAutoVisible(true);
    return toast;
}

} // namespace

KMindConvertPptMgr::KMindConvertPptMgr() = default;

KMindConvertPptMgr::~KMindConvertPptMgr()
{
    if (m_toast && QCoreApplication::instance())
        m_toast->deleteLater();
}

KMindConvertPptMgr *KMindConvertPptMgr::instance()
{
    static KMindConvertPptMgr manager;
    return &manager;
}

QObject *KMindConvertPptMgr::lookUpAiEntry()
{
    const KPluginManager *plugins = KPluginManager::getInstance();
    m_aiEntry = plugins ? plugins->getPluginInstanceObject(kAiEntryPlugin) : nullptr;
    return m_aiEntry;
}

QObject *KMindConvertPptMgr::aiEntryObject()
{
    if (m_aiEntry || lookUpAiEntry())
        return m_aiEntry;
    if (IKFabelNetWork *network = getFabelNetWork()) {
        const auto onInstalled = [](bool ok) {
            if (ok)
                KLibraries::getInstance()->load(kAiEntryPlugin, {});
        };
        network->loadPlugin(kAiEntryPlugin, onInstalled, {});
    }
    return nullptr;
}

void KMindConvertPptMgr::runWhenAiEntryReady(QObject *guard, std::function<void()> action)
{
    if (lookUpAiEntry()) {
        if (guard)
            action();
        return;
    }
    if (const KPluginManager *plugins = KPluginManager::getInstance()) {
        connect(plugins, &KPluginManager::pluginInstanceObjectRegisted, this,
                [guard = QPointer(guard), action = std::move(action)](const QString &name) {
                    if (name == kAiEntryPlugin && guard)
                        action();
                });
    }
    aiEntryObject();
}

bool KMindConvertPptMgr::canOpenWebMind2PptDlg()
{
    if (!kpluginconfig::isPluginConfiged(kLocalPagePlugin, {}))
        return refuseLocalPage("!kpluginconfig::isPluginConfiged(g_webMindConvertPpt)");
    QObject *entry = aiEntryObject();
    if (!entry)
        return refuseLocalPage("!aidenEntryLite");

    bool visible = false;
    QMetaObject::invokeMethod(entry, "getEntryVisible", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, visible),
                              Q_ARG(QString, "quelmoffice_mind2pptAIEntry_visible"));
    return visible || refuseLocalPage("!bVisible");
}

bool KMindConvertPptMgr::isAigcBoxRunning()
{
    QSharedMemory memory("SlidraAigcBox");
    if (!memory.attach(QSharedMemory::ReadOnly))
        return false;
    if (!memory.lock())
        return true;
    const auto *flag = static_cast<const char *>(memory.constData());
    const bool busy = flag && *flag == 1;
    memory.unlock();
    return busy;
}

void KMindConvertPptMgr::showToast(const QString &text, QWidget *parent, Qt::Alignment alignment)
{
    if (text.isEmpty() || !parent)
        return;
    if (!m_toast)
        m_toast = newToast();
    if (m_toast->isVisible())
        return;
    m_toast->setText(text);
    m_toast->show(parent, alignment);
}

template<class... Arguments>
void KMindConvertPptMgr::askAiEntry(const char *method, Arguments... arguments)
{
    QObject *entry = aiEntryObject();
    m_requestPending =
        entry
        && QMetaObject::invokeMethod(entry, method, Qt::DirectConnection,
                                     Q_RETURN_ARG(QString, m_requestKey), arguments...)
        && !m_requestKey.isEmpty();
}

/// True when the answer is a valid one to our latest question.
bool KMindConvertPptMgr::takeAnswer(const QString &key, bool ok)
{
    m_requestPending = false;
    return ok && key == m_requestKey;
}

void KMindConvertPptMgr::showProtocolWidget()
{
    askAiEntry("showProtocolWidget", Q_ARG(QWidget *, QApplication::activeWindow()),
               Q_ARG(QString, "mind2ppt"), Q_ARG(QObject *, this),
               Q_ARG(QString, "onShowProtocolWidget"), Q_ARG(bool, true));
}

void KMindConvertPptMgr::onQueryIsAcceptedProtocol(const QString &key, bool ok, bool accepted)
{
    if (!takeAnswer(key, ok))
        return;
    if (accepted)
        askAiEntry("queryUserCertification", Q_ARG(QObject *, this),
                   Q_ARG(QString, "onQueryUserCertification"));
    else
        showProtocolWidget();
}

void KMindConvertPptMgr::onQueryUserCertification(const QString &key, bool ok, bool certified)
{
    if (!takeAnswer(key, ok))
        return;
    if (certified)
        onShowProtocolWidget(true);
    else
        showProtocolWidget();
}

void KMindConvertPptMgr::onShowProtocolWidget(bool accepted)
{
    m_requestPending = false;
    if (accepted && m_target && !m_targetMethod.isEmpty())
        QMetaObject::invokeMethod(m_target, qUtf8Printable(m_targetMethod));
}
