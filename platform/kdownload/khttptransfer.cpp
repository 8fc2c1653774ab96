/*
 * Runs one HTTP request through libcurl on the Qt event loop and passes the decoded body to a
 * sink. Socket notifiers and a timer call `act`, which lets curl work; curl calls back with header
 * lines, body pieces and progress. The header lines choose the decoder, and the pieces are
 * gathered, decoded and handed on. A callback reports trouble only by its return value, as curl
 * may not be stopped from inside one; `done` then finds the cause, follows a redirect or ends the
 * transfer. Two timers end a transfer that stalls or crawls.
 */
#include "kdownload/khttptransfer.h"

#include "kdownload/kbodydecoder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>

namespace {

// Large reads keep a long body quick; each is written out before the next one is taken.
constexpr long kReceiveBufferSize = 1 << 20;
/// Curl hands the body on in pieces of 16 KiB; the sink gets them gathered, in fewer writes.
constexpr int kGatheredSize = 1 << 20;
constexpr int kMaxRedirects = 50;
/// The only transfer coding that a transfer decodes, and the only one it may meet, as it offers no
/// other.
constexpr char kChunked[] = "chunked";

// QUrl gives the scheme in lower case, so a plain comparison will do.
bool isHttp(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == "http" || url.scheme() == "https");
}

// Without 300 and 304, which end the transfer like any other answer, even with a Location.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isFieldName(const QByteArray &name, const char *wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

/// The members of a field's list, trimmed, the empty ones left out.
QByteArrayList listMembers(const QByteArray &value)
{
    QByteArrayList members;
    for (const QByteArray &member : value.split(',')) {
        if (const QByteArray trimmed = member.trimmed(); !trimmed.isEmpty())
            members << trimmed;
    }
    return members;
}

// Stricter than `toLongLong`, which would also take a sign. Empty text is refused too, so "5," is
// no length.
bool isDigits(const QByteArray &text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Empty when the length is clear: stated nowhere, or as one number however often it is repeated.
QString lengthProblem(const QByteArrayList &values)
{
    QByteArray length;
    for (const QByteArray &value : values) {
        if (!isDigits(value))
            return "the answer's length is not a number";
        bool isNumber = false;
        // Digits alone may still overflow: 9223372036854775808 is one more than a qint64 holds.
        value.toLongLong(&isNumber);
        if (!isNumber)
            return "the answer's length is too large to read";
        // Leading zeros do not make another number.
        QByteArray number = value;
        // "007" becomes "7", but "000" becomes "0": an empty number would look below as if no
        // length had been seen yet.
        while (number.size() > 1 && number.startsWith('0'))
            number.remove(0, 1);
        if (!length.isEmpty() && number != length)
            return "the answer states two lengths";
        length = number;
    }
    return {};
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    // One default serves both, since the schemes must match as well: an https address without a
    // port equals one that names 443.
    const int defaultPort = a.scheme() == "https" ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort) == b.port(defaultPort);
}

// CURLE_WRITE_ERROR has no case of its own: curl reports it when a callback refuses data, and
// `done` looks for that cause before it asks here.
QNetworkReply::NetworkError networkErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolUnknownError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return QNetworkReply::SslHandshakeFailedError;
    // Curl's sign that fewer bytes came than the answer announced, so a body cut short is an error
    // and not a small success.
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_TOO_MANY_REDIRECTS:
        return QNetworkReply::TooManyRedirectsError;
    default:
        return QNetworkReply::ProtocolFailure;
    }
}

} // namespace

/// libcurl's multi interface, driven by socket notifiers and a timer of the event loop.
class KHttpTransfer::Curl
{
public:
    explicit Curl(KHttpTransfer &owner)
        : m_owner(owner)
        , m_multi(curl_multi_init())
        , m_easy(curl_easy_init())
    {
        m_timer.setSingleShot(true);
        // CURL_SOCKET_TIMEOUT tells curl that the wait it asked for through `onTimer` is over.
        QObject::connect(&m_timer, &QTimer::timeout, &owner,
                         [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Curl::onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &Curl::onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }

    ~Curl()
    {
        // The order matters: the easy handle leaves the multi handle before either is freed, the
        // header list outlives the easy handle that points to it, and the notifiers go last, as
        // the multi cleanup may still call `watch`.
        stop();
        curl_easy_cleanup(m_easy);
        curl_multi_cleanup(m_multi);
        curl_slist_free_all(m_headers);
        for (const auto &[reader, writer] : std::as_const(m_notifiers)) {
            delete reader;
            delete writer;
        }
    }

    Curl(const Curl &) = delete;
    Curl &operator=(const Curl &) = delete;

    bool isValid() const { return m_multi && m_easy; }

    // Sets what holds for the whole transfer. These options stay on the easy handle when `send`
    // runs again for a redirect.
    void begin(const KHttpRequest &request)
    {
        CURL *easy = m_easy;
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Its resolver thread is left to end on its own, instead of being waited for when the
        // transfer ends while a name resolves.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_PROXY, ""); // No proxy from the environment.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L); // Followed by the rules of the request.
        curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L); // Decoded with end checks.
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
        if (request.stallTimeoutMs > 0)
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.stallTimeoutMs));
        if (request.keepsCookies)
            curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // In memory, for this transfer alone.
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Curl::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Curl::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        // Curl calls the progress function only when this is 0.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

        setHeaders(request.headers);
        send(request.url, request.method, request.body);
    }

    /// For the requests that follow.
    void setHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
    {
        curl_slist *list = nullptr;
        bool hasUserAgent = false;
        for (const auto &[name, value] : headers) {
            hasUserAgent = hasUserAgent || isFieldName(name, "User-Agent");
            list = curl_slist_append(list, (name + ": " + value).constData());
        }
        if (!hasUserAgent)
            list = curl_slist_append(list, "User-Agent: Mozilla/5.0");
        list = curl_slist_append(list, "Expect:"); // The body goes out at once.
        // The handle points to the list and does not copy it, so the new list is set before the
        // old one is freed.
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, list);
        curl_slist_free_all(std::exchange(m_headers, list));
    }

    /// The same request again, or another method without a body, to `url`.
    void send(const QUrl &url, const QByteArray &method, const QByteArray &body)
    {
        // Curl refuses to add a handle that is still in a multi handle.
        stop();
        curl_easy_setopt(m_easy, CURLOPT_URL, url.toEncoded().constData());
        // Undoes what an earlier request left: after a PUT, its method name would otherwise go out
        // with the GET that a 303 calls for.
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 0L);
        if (method == "GET") {
            curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        } else {
            // The size must come first: without it curl would measure the body as a C string, up
            // to its first zero byte, when it copies it.
            curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(m_easy, CURLOPT_COPYPOSTFIELDS, body.constData());
            // The body option has made this a POST; a PUT sends its body the same way and changes
            // only the name of the method.
            if (method != "POST")
                curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }
        // Curl may leave the buffer untouched on an error, and `errorText` would then repeat the
        // text of an earlier request.
        m_errorText[0] = '\0';
        // Nothing is sent yet: curl sets its timer through `onTimer`, and `act` starts the work
        // when that fires.
        m_running = curl_multi_add_handle(m_multi, m_easy) == CURLM_OK;
    }

    /// Takes the request out of the multi handle: no more callbacks.
    void stop()
    {
        // True just while the easy handle is in the multi handle, so a second call removes
        // nothing.
        if (std::exchange(m_running, false))
            curl_multi_remove_handle(m_multi, m_easy);
        m_timer.stop();
    }

    QString errorText(CURLcode code) const
    {
        const QString text = QString::fromUtf8(curl_easy_strerror(code));
        return m_errorText[0] ? text + ": " + QString::fromUtf8(m_errorText) : text;
    }

private:
    static int onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
    {
        static_cast<Curl *>(self)->watch(socket, what);
        return 0;
    }

    static int onTimer(CURLM *, long milliseconds, void *self)
    {
        auto *curl = static_cast<Curl *>(self);
        // A negative time means no timer. With 0 the timer still waits for the event loop, so
        // `act` does not enter curl from within its own callback.
        if (milliseconds < 0)
            curl->m_timer.stop();
        else
            curl->m_timer.start(int(milliseconds));
        return 0;
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        const QByteArray line = QByteArray::fromRawData(data, int(size * count));
        // A count other than the full one makes curl give up the request; the reason stays with
        // the owner, for `done` to find.
        return static_cast<Curl *>(self)->m_owner.takeHeader(line) ? size * count : 0;
    }

    static size_t onData(char *data, size_t size, size_t count, void *self)
    {
        // Not copied: a sink that keeps a piece copies it.
        const QByteArray piece = QByteArray::fromRawData(data, int(size * count));
        auto *curl = static_cast<Curl *>(self);
        curl->m_received += piece.size();
        return curl->m_owner.take(piece) ? size * count : 0;
    }

    static int onProgress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
    {
        // Sent bytes count as well, so that a long upload is not taken for a stall.
        static_cast<Curl *>(self)->m_owner.progressed(qint64(received) + qint64(sent));
        return 0;
    }

    // Curl tells here what it waits for on a socket. Reader and writer are made together at the
    // first call and then only switched on and off.
    void watch(curl_socket_t socket, int what)
    {
        auto &[reader, writer] = m_notifiers[socket];
        if (what == CURL_POLL_REMOVE) {
            // Deleted later: this may run from within their own signal.
            for (QSocketNotifier *notifier : {reader, writer}) {
                // Off at once, since `deleteLater` leaves it alive until the event loop runs, and
                // the socket may be closed by then.
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
            // After the loop, as `reader` and `writer` refer into this entry. A later socket may
            // get the same number, and then starts with a new pair.
            m_notifiers.remove(socket);
            return;
        }
        if (!reader) {
            reader = notifier(socket, QSocketNotifier::Read, CURL_CSELECT_IN);
            writer = notifier(socket, QSocketNotifier::Write, CURL_CSELECT_OUT);
        }
        reader->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        writer->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }

    QSocketNotifier *notifier(curl_socket_t socket, QSocketNotifier::Type type, int event)
    {
        auto *notifier = new QSocketNotifier(socket, type);
        // A new notifier is enabled, and one for writing would fire again and again on an idle
        // socket; `watch` turns on what curl asks for.
        notifier->setEnabled(false);
        QObject::connect(notifier, &QSocketNotifier::activated, &m_owner,
                         [this, socket, event] { act(socket, event); });
        return notifier;
    }

    void act(curl_socket_t socket, int events)
    {
        // Curl reads a socket once for each call. While a body streams in, a few more reads in one
        // go spare the event loop a round for every piece, within a bound that keeps it lively.
        constexpr auto kReadingTime = 10;
        QElapsedTimer reading;
        reading.start();
        for (;;) {
            if (!m_running)
                return;
            const qint64 before = m_received;
            int running = 0;
            curl_multi_socket_action(m_multi, socket, events, &running);
            // Asked before anything else: `done` may have ended the transfer or sent the next
            // request, to which this socket and these events need not belong.
            if (takeDone())
                return;
            // Another read is tried only on a readable socket whose last call brought body bytes,
            // and only until 10 ms have passed. A timer call, with no events, makes one round.
            if (events != CURL_CSELECT_IN || m_received == before
                || reading.elapsed() >= kReadingTime)
                break;
        }
        // Hands on what this call gathered, however little, so that a slow body reaches the sink
        // as it comes. Outside a callback there is no return value to refuse with, so the request
        // is stopped here and reported with the error that curl would have given.
        if (!m_owner.passOn()) {
            stop();
            m_owner.done(CURLE_WRITE_ERROR);
        }
    }

    /// True when the request has ended, and the owner has heard of it.
    bool takeDone()
    {
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
                // Copied first: the message does not outlive the removal of the handle in `stop`.
                const CURLcode code = message->data.result;
                stop();
                m_owner.done(code); // It may send the request again.
                return true;
            }
        }
        return false;
    }

    KHttpTransfer &m_owner;
    CURLM *m_multi;
    CURL *m_easy;
    curl_slist *m_headers = nullptr;
    QHash<curl_socket_t, std::pair<QSocketNotifier *, QSocketNotifier *>> m_notifiers;
    QTimer m_timer;
    bool m_running = false;
    // Not reset between requests; `act` only compares it before and after a call.
    qint64 m_received = 0;
    char m_errorText[CURL_ERROR_SIZE] = {};
};

KHttpTransfer::KHttpTransfer(const KHttpRequest &request, Sink sink, QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_sink(std::move(sink))
    , m_url(request.url)
{
}

KHttpTransfer::~KHttpTransfer() = default;

void KHttpTransfer::start()
{
    if (!isHttp(m_url)) {
        // Told through the event loop like any other end, so `finished` does not come before
        // `start` has returned.
        fail(QNetworkReply::ProtocolUnknownError, "the address is not http or https");
        return;
    }
    m_curl = std::make_unique<Curl>(*this);
    if (!m_curl->isValid()) {
        fail(QNetworkReply::UnknownNetworkError, "the transfer could not be set up");
        return;
    }
    if (m_request.stallTimeoutMs > 0) {
        // One timer, set again only when it fires, however often bytes arrive.
        m_stall = new QTimer(this);
        m_stall->setSingleShot(true);
        connect(m_stall, &QTimer::timeout, this, [this] {
            // With a time-out of 60 s and the last progress at 45 s, the timer fires at 60 s,
            // finds 15 s elapsed and waits the 45 s that are left.
            const qint64 left = m_request.stallTimeoutMs - m_sinceProgress.elapsed();
            if (left > 0)
                m_stall->start(int(left));
            else
                fail(QNetworkReply::TimeoutError,
                     QString("the transfer timed out: nothing arrived for %1 s")
                         .arg(m_request.stallTimeoutMs / 1000));
        });
        m_sinceProgress.start();
        m_stall->start(m_request.stallTimeoutMs);
        // Started by the first byte, as waiting for it is what the stall time-out bounds.
        m_pace = new QTimer(this);
        m_pace->setSingleShot(true);
        // Catches what the stall timer lets pass: a byte now and then would put that one off for
        // ever.
        connect(m_pace, &QTimer::timeout, this, &KHttpTransfer::checkPace);
    }
    m_curl->begin(m_request);
}

// Repeated fields come back as one list: "gzip" and "identity" give "gzip, identity". Empty when
// the field is absent.
QByteArray KHttpTransfer::header(const QByteArray &name) const
{
    QByteArrayList values;
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    }
    return values.join(", ");
}

// Only a 2xx body is held to the limit. Any other goes to the sink without one, and
// `KDownloadTask` keeps just the start of it.
qint64 KHttpTransfer::bodyLimit() const
{
    return m_status / 100 == 2 ? m_request.maxBodySize : 0;
}

bool KHttpTransfer::isBodyTooLarge() const
{
    return m_decoder && m_decoder->isTooLarge();
}

// Wraps the steps that curl calls into: an exception must not pass through curl's C code, so it
// becomes a false, and the flags let `done` report it.
template<typename Step>
bool KHttpTransfer::guarded(Step step)
{
    try {
        return step();
    } catch (...) {
        m_sinkFailed = true;
        m_sinkThrew = true;
        return false;
    }
}

bool KHttpTransfer::takeHeader(const QByteArray &line)
{
    return guarded([&] {
        progressed(-1);
        // Added here, as the totals that curl gives to `onProgress` count bodies and not header
        // lines.
        m_moved += line.size();
        startPace();
        if (m_headersEnded)
            return true; // A trailer, which says nothing of how the body was sent.
        const QByteArray text = line.trimmed();
        if (text.startsWith("HTTP/")) { // A new answer: an interim one, or one after a redirect.
            m_headers.clear();
            const QList<QByteArray> parts = text.split(' ');
            // Of "HTTP/1.1 404 Not Found", the second part is the status and the rest, joined
            // again, the reason. A line without a number gives status 0.
            m_status = parts.value(1).toInt();
            m_reason = parts.mid(2).join(' ');
            return true;
        }
        if (text.isEmpty()) {
            if (m_status / 100 == 1)
                return true; // An interim answer; the one that counts follows.
            m_headersEnded = true;
            // The first moment at which both are settled: the limit depends on the status, the
            // decoder on the whole header.
            m_decoder = std::make_unique<KBodyDecoder>(header("Content-Encoding"), bodyLimit());
            return checkFraming();
        }
        const int colon = text.indexOf(':');
        // Only the first colon splits, so a value such as an address keeps its own. A line without
        // a name before the colon is passed over.
        if (colon > 0)
            m_headers.append({text.left(colon).trimmed(), text.mid(colon + 1).trimmed()});
        return true;
    });
}

// Refuses, before any of the body is read, an answer whose length, coding or redirect target is
// not clear. The text is kept for `done`, as curl itself would only report a refused write.
bool KHttpTransfer::checkFraming()
{
    QByteArrayList lengths;
    QByteArrayList locations;
    for (const auto &[name, value] : std::as_const(m_headers)) {
        // One field "5, 5" and two fields of 5 come to the same two values.
        if (isFieldName(name, "Content-Length"))
            lengths << value.split(',');
        else if (isFieldName(name, "Location") && !locations.contains(value))
            locations << value;
    }
    for (QByteArray &length : lengths)
        length = length.trimmed();
    m_framingError = lengthProblem(lengths);

    // "Chunked" alone passes in any case; "gzip, chunked" has two members and fails.
    const QByteArrayList codings = listMembers(header("Transfer-Encoding"));
    if (m_framingError.isEmpty()
        && (codings.size() > 1 || (codings.size() == 1 && codings[0].toLower() != kChunked)))
        m_framingError = "the answer has a transfer coding other than chunked: "
                         + QString::fromLatin1(codings.join(", "));
    // Equal addresses were gathered once, so a repeated field does no harm. Two that differ matter
    // only where one would be followed.
    if (m_framingError.isEmpty() && locations.size() > 1 && isRedirectStatus(m_status))
        m_framingError = "the redirect names two addresses";
    return m_framingError.isEmpty();
}

bool KHttpTransfer::take(const QByteArray &data)
{
    return guarded([&] {
        progressed(-1);
        // Dropped, but with true: a refusal would end the request with a curl error, which `done`
        // reports before it comes to the redirect.
        if (isRedirectStatus(m_status) && !header("Location").isEmpty())
            return true; // Not the body that was asked for.
        m_hasBody = true;
        // One buffer for the whole body: a new one for each gathering would be new pages each
        // time.
        if (m_gathered.capacity() < kGatheredSize)
            m_gathered.reserve(kGatheredSize);
        // The piece only borrows curl's memory; this copies it.
        m_gathered += data;
        // In pieces of 16 KiB the 64th fills the buffer, unless `act` has emptied it before.
        return m_gathered.size() < kGatheredSize || passOn();
    });
}

bool KHttpTransfer::passOn()
{
    return guarded([this] {
        // Nothing to decode, but an earlier failure still counts, since `act` and `done` call this
        // whether or not bytes have come.
        if (m_gathered.isEmpty())
            return !m_sinkFailed && !(m_decoder && m_decoder->hasFailed());
        if (!m_decoder)
            m_decoder = std::make_unique<KBodyDecoder>(header("Content-Encoding"), bodyLimit());
        const bool decoded = m_decoder->decode(m_gathered, [this](const QByteArray &piece) {
            // `decode` returns false for a failing sink and for bad bytes alike; this flag lets
            // `done` tell them apart.
            m_sinkFailed = !m_sink(piece);
            return !m_sinkFailed;
        });
        m_gathered.resize(0); // Keeps its buffer, as its capacity was reserved.
        return decoded;
    });
}

// Takes curl's running total for the present request, or -1 from callers that only know that
// something arrived.
void KHttpTransfer::progressed(qint64 bytes)
{
    // Curl also calls when nothing has moved, and that must not restart the stall clock.
    if (bytes >= 0 && bytes == m_progress)
        return;
    if (bytes >= 0) {
        // Only the growth is added: a total that goes from 100 to 150 adds 50. The -1 before the
        // first report counts as 0.
        m_moved += bytes - qMax<qint64>(m_progress, 0);
        m_progress = bytes;
        startPace();
    }
    m_sinceProgress.start();
}

void KHttpTransfer::startPace()
{
    // A negative mark means that no period has begun. It becomes 0 and not `m_moved`, so the bytes
    // that set this off count towards the first period.
    if (m_pace && m_movedAtPaceStart < 0 && m_moved > 0) {
        m_movedAtPaceStart = 0;
        m_pace->start(m_request.stallTimeoutMs);
    }
}

void KHttpTransfer::checkPace()
{
    // What one period must bring. Multiplied before the division, so that parts of a second count:
    // 1500 ms ask for one and a half times the rate.
    const qint64 least = kMinBytesPerSecond * m_request.stallTimeoutMs / 1000;
    if (m_moved - m_movedAtPaceStart >= least) {
        // Each period is judged by itself; a fast start earns nothing for later.
        m_movedAtPaceStart = m_moved;
        m_pace->start(m_request.stallTimeoutMs);
        return;
    }
    m_tooSlow = true;
    fail(QNetworkReply::TimeoutError,
         QString("the transfer timed out: less than %1 bytes a second came for %2 s")
             .arg(QString::number(kMinBytesPerSecond),
                  QString::number(m_request.stallTimeoutMs / 1000.0)));
}

// Checks causes before symptoms: a refused header or piece also shows as a curl error, which would
// hide the reason if it were looked at first.
void KHttpTransfer::done(int curlCode)
{
    const auto code = CURLcode(curlCode);
    if (!m_framingError.isEmpty()) {
        fail(QNetworkReply::ProtocolFailure, m_framingError);
        return;
    }
    // The last bytes may still be gathered, and only decoding them shows a late failure or the end
    // of the encoding.
    passOn();
    if (m_sinkFailed) {
        fail(QNetworkReply::UnknownContentError, m_sinkThrew
                                                     ? "the body could not be kept: out of memory"
                                                     : "the body could not be kept");
        return;
    }
    if (isBodyTooLarge()) {
        fail(QNetworkReply::UnknownContentError,
             QString("the body is larger than the %1 bytes that this request may hold")
                 .arg(QString::number(m_request.maxBodySize)));
        return;
    }
    if (m_decoder && m_decoder->hasFailed()) {
        fail(QNetworkReply::ProtocolFailure, "the body is not in its stated encoding");
        return;
    }
    if (code != CURLE_OK) {
        fail(networkErrorOf(code), m_curl->errorText(code));
        return;
    }
    // A redirect status without a Location goes on below and counts as the answer itself.
    if (isRedirectStatus(m_status) && !header("Location").isEmpty()) {
        followRedirect();
        return;
    }
    // An answer that has no body may still name an encoding.
    const bool expectsBody = m_request.method != "HEAD" && m_status != 204 && m_status != 304;
    if (!m_decoder)
        m_decoder = std::make_unique<KBodyDecoder>(header("Content-Encoding"), bodyLimit());
    // Curl vouches only for the length or the last chunk; this catches an encoded body that stops
    // short within them.
    if (expectsBody && !m_decoder->isComplete()) {
        fail(QNetworkReply::ProtocolFailure,
             m_hasBody ? "the body ended before its encoding did" : "the encoded body is empty");
        return;
    }
    // The status is left to the receiver: a 404 whose body came whole ends here without an error.
    end();
}

void KHttpTransfer::followRedirect()
{
    // Fifty redirects are followed and the 51st fails, which also ends a loop.
    if (++m_redirects > kMaxRedirects) {
        fail(QNetworkReply::TooManyRedirectsError, "too many redirects");
        return;
    }
    // A Location may be relative: "/new" keeps the scheme and host of the present address.
    const QUrl next = m_url.resolved(QUrl::fromEncoded(header("Location")));
    if (!isHttp(next)) {
        fail(QNetworkReply::ProtocolUnknownError, "a redirect to an address that is not http");
        return;
    }
    if (m_url.scheme() == "https" && next.scheme() == "http") {
        fail(QNetworkReply::InsecureRedirectError, "a redirect from https to http");
        return;
    }
    // Compared with the address before it, not the first one; as each hop must match, the chain
    // stays on the first origin.
    if (m_request.redirects == KHttpRequest::Redirects::SameOrigin && !isSameOrigin(m_url, next)) {
        fail(QNetworkReply::InsecureRedirectError, "a redirect to another origin");
        return;
    }
    // As browsers do: a 303, and a 301 or 302 after a POST, ask for the new address plainly.
    const bool keepsMethod =
        m_status == 307 || m_status == 308 || (m_status != 303 && m_request.method != "POST");
    // A PUT that meets a 302 goes out again with its body. A POST there becomes a GET without one,
    // as does a PUT at a 303.
    if (!keepsMethod && m_request.method != "HEAD") {
        m_request.method = "GET";
        m_request.body.clear();
    }
    if (!m_crossedOrigin && !isSameOrigin(m_url, next)) {
        // What the caller meant for its origin, credentials above all, stays behind for good.
        m_crossedOrigin = true;
        QList<QPair<QByteArray, QByteArray>> kept;
        for (const auto &header : std::as_const(m_request.headers)) {
            if (isFieldName(header.first, "Accept-Encoding"))
                kept << header;
        }
        m_request.headers = kept;
        // A User-Agent of the caller's is dropped too, so `setHeaders` puts in its own.
        m_curl->setHeaders(m_request.headers);
    }
    m_url = next;
    // What describes one answer starts afresh; otherwise the next header would pass for trailers
    // and the old decoder would get a new body. The bytes moved and the redirect count carry on,
    // as they belong to the whole transfer.
    m_status = 0;
    // Curl's totals begin again at 0, and measured against the old one the growth would be
    // negative.
    m_progress = -1;
    m_headers.clear();
    m_headersEnded = false;
    m_decoder.reset();
    m_gathered.clear();
    m_hasBody = false;
    m_curl->send(m_url, m_request.method, m_request.body);
}

void KHttpTransfer::fail(QNetworkReply::NetworkError error, const QString &text)
{
    m_error = error;
    m_errorString = text;
    end();
}

void KHttpTransfer::end()
{
    // A second end changes nothing, so `finished` is emitted once.
    if (std::exchange(m_ended, true))
        return;
    // Null when `start` has refused the address.
    if (m_curl)
        m_curl->stop();
    if (m_stall)
        m_stall->stop();
    if (m_pace)
        m_pace->stop();
    // From the event loop, so that the receiver may delete the transfer.
    QTimer::singleShot(0, this, [this] { emit finished(); });
}
