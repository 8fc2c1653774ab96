#pragma once

#include <QDialog>

class KMindConvertPptWebView;

/// The frameless dialog around the online conversion page. It deletes itself when it is closed.
class KMindConvertPptDlg : public QDialog
{
    Q_OBJECT

public:
    KMindConvertPptDlg(QWidget *parent, const QString &encryptedSession, const QString &fileId,
                       const QString &groupId, const QString &parentId, const QString &fileName);

    void loadConvertPage();
    static QString convertPageUrl();

signals:
    void sigOpenOfficeFile(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onMouseMoveDialog();
    void onSetDragDialog(bool on);
    void onAfterWebViewShow();
    void onCloseBtnClicked();

private:
    void addCloseButton();

    QWidget *m_closeButtonHolder = nullptr;
    KMindConvertPptWebView *m_webView;
    bool m_dragging = false;
    QPoint m_lastCursorPosition;
};
