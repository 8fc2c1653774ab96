#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class KLiteToastWidget;

/// Answers the questions on which the choice between the two conversion dialogs rests, and relays
/// the answers of the AI-entry plug-in. It owns no dialog.
class KMindConvertPptMgr : public QObject
{
    Q_OBJECT

public:
    static KMindConvertPptMgr *instance();
    ~KMindConvertPptMgr() override;

    bool hasAiEntryObject() const { return m_aiEntry; }
    /// Starts loading the plug-in when it has not registered yet, and then answers null.
    QObject *aiEntryObject();
    /// Runs `action` now, or when the plug-in registers, but only while `guard` lives.
    void runWhenAiEntryReady(QObject *guard, std::function<void()> action);

    bool canOpenWebMind2PptDlg();
    /// True while the presentation application's AI box is busy.
    static bool isAigcBoxRunning();
    /// A tip that comes while another is showing is dropped.
    void showToast(const QString &text, QWidget *parent, Qt::Alignment alignment);
    void showProtocolWidget();

private slots:
    // The AI-entry plug-in calls these by name.
    void onQueryIsAcceptedProtocol(const QString &key, bool ok, bool accepted);
    void onQueryUserCertification(const QString &key, bool ok, bool certified);
    void onShowProtocolWidget(bool accepted);

private:
    KMindConvertPptMgr();

    QObject *lookUpAiEntry();
    template<class... Arguments>
    void askAiEntry(const char *method, Arguments... arguments);
    bool takeAnswer(const QString &key, bool ok);

    QPointer<QObject> m_aiEntry;
    bool m_requestPending = false;
    QString m_requestKey;
    QPointer<QObject> m_target; ///< Its method runs once the protocol has been accepted.
    QString m_targetMethod;
    QPointer<KLiteToastWidget> m_toast;
};
