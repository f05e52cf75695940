#include "platform/net/HttpDownload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/base/Activity.h"
#include "platform/base/Clock.h"
#include "platform/base/File.h"
#include "platform/base/Limits.h"
#include "platform/net/HttpResponse.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr long kMaxRedirects = limitOf<long>("maxRedirects");

struct FreeHandle {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct FreeList {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool isWorthAnotherTry(int status) { return status >= 500 || status == 408 || status == 429; }

const char* reasonOf(int status) {
    switch (status) {
        case 401:
        case 403:
            return ": it does not give this file to everybody";
        case 404:
        case 410:
            return ": there is no file at this address";
        case 407:
            return ": the proxy asks for a name and a password, as in "
                   "http_proxy=http://NAME:PASSWORD@HOST:PORT";
        case 429:
        case 503:
            return ": it is too busy";
        default:
            return "";
    }
}

bool isWorthAnotherTry(CURLcode code) {
    static constexpr CURLcode permanent[] = {CURLE_UNSUPPORTED_PROTOCOL, CURLE_URL_MALFORMAT,
                                             CURLE_TOO_MANY_REDIRECTS,   CURLE_PEER_FAILED_VERIFICATION,
                                             CURLE_SSL_CACERT_BADFILE,   CURLE_SSL_CERTPROBLEM,
                                             CURLE_SSL_ISSUER_ERROR,     CURLE_SSL_PINNEDPUBKEYNOTMATCH};
    return std::find(std::begin(permanent), std::end(permanent), code) == std::end(permanent);
}

/// The first of some environment variables that is set, else null.
const char* firstSet(std::initializer_list<const char*> variables) {
    for (const char* variable : variables)
        if (const char* value = std::getenv(variable); value && *value) return value;
    return nullptr;
}

class Download {
  public:
    Download(const std::string& url, const fs::path& file, const HttpDownloadOptions& options)
        : url_(url), shownUrl_(withoutCredentials(url)), file_(file), options_(options) {
        ::unlink(file.c_str());
        target_ = openFile(file, O_WRONLY | O_CREAT | O_EXCL);
        if (!target_) throw errnoError(errno, "cannot write", file.string());
    }
    ~Download() {
        if (!complete_) ::unlink(file_.c_str());
    }
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    HttpDownloadResult run();

  private:
    [[noreturn]] void fail(ErrorKind kind, const std::string& message) const {
        throw Error(kind, message, shownUrl_);
    }
    /// One connection. True when the file is complete; throws when another try would not help.
    bool attempt();
    void configure(CURL* handle);
    std::unique_ptr<curl_slist, FreeList> resumeHeaders() const;
    bool judge(CURLcode code);
    bool startAgain();
    bool refusedBy(const char* whom, int status);
    void startBody();
    void startPart();
    void restart();
    void write(const char* bytes, size_t count);
    void pauseBefore(int nextAttempt) const;
    bool isCancelled() const { return options_.isCancelled && options_.isCancelled(); }
    bool isTooLate() const { return monotonicSeconds() > startSeconds_ + options_.maxSeconds; }
    [[noreturn]] void failInterrupted() const;

    /// Runs a step inside a callback of the C library; an exception ends the transfer and is passed on after
    /// it.
    template <typename Step>
    bool guarded(Step step) {
        try {
            step();
            return true;
        } catch (...) {
            thrown_ = std::current_exception();
            return false;
        }
    }

    static size_t onHeader(char* line, size_t size, size_t count, void* self);
    static size_t onBody(char* bytes, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::string url_, shownUrl_;
    fs::path file_;
    const HttpDownloadOptions& options_;
    FileHandle target_;
    HttpResponse response_, begun_;  ///< of this connection; that the file was begun with
    HttpDownloadResult result_;
    std::string lastFailure_;
    uint64_t received_ = 0, total_ = 0;
    bool bodyStarted_ = false, isOfAnotherFile_ = false, complete_ = false;
    double startSeconds_ = monotonicSeconds();
    std::exception_ptr thrown_;
    char curlMessage_[CURL_ERROR_SIZE] = "";
};

HttpDownloadResult Download::run() {
    for (int number = 1;; ++number) {
        result_.connections = number;
        if (attempt()) break;
        if (number >= options_.attempts) fail(ErrorKind::Transient, lastFailure_);
        pauseBefore(number);
    }
    flushToDisk(target_, file_.string());
    complete_ = true;
    result_.bytes = received_;
    return result_;
}

void Download::pauseBefore(int nextAttempt) const {
    const double until =
        monotonicSeconds() + options_.retryDelaySeconds * (1 << std::min(nextAttempt - 1, 6));
    while (monotonicSeconds() < until) {
        if (isCancelled() || isTooLate()) failInterrupted();
        activity::sign();
        sleepSeconds(std::min(0.1, until - monotonicSeconds()));
    }
}

void Download::failInterrupted() const {
    if (isCancelled()) fail(ErrorKind::Cancelled, "cancelled");
    std::ostringstream text;
    text << "the transfer has not ended within " << options_.maxSeconds << " seconds";
    fail(ErrorKind::Transient, text.str());
}

std::unique_ptr<curl_slist, FreeList> Download::resumeHeaders() const {
    if (received_ == 0) return nullptr;
    const std::string range = "Range: bytes=" + std::to_string(received_) + "-";
    const std::string condition = "If-Range: " + begun_.validator();
    curl_slist* list = curl_slist_append(nullptr, range.c_str());
    return std::unique_ptr<curl_slist, FreeList>(curl_slist_append(list, condition.c_str()));
}

void Download::configure(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);  // no wait for a name that is still being looked up
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "multiscene");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, curlMessage_);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, url_.starts_with("https") ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, options_.minBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);  // what a proxy says of its tunnel
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    if (const char* file = firstSet({"SSL_CERT_FILE", "CURL_CA_BUNDLE"}))
        curl_easy_setopt(handle, CURLOPT_CAINFO, file);
    if (const char* folder = firstSet({"SSL_CERT_DIR"})) curl_easy_setopt(handle, CURLOPT_CAPATH, folder);
}

bool Download::attempt() {
    if (received_ > 0 && begun_.validator().empty()) restart();
    const std::unique_ptr<CURL, FreeHandle> handle(curl_easy_init());
    if (!handle) fail(ErrorKind::Transient, "the HTTP library does not start");
    configure(handle.get());
    const auto headers = resumeHeaders();
    if (headers) curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    response_ = HttpResponse();
    bodyStarted_ = isOfAnotherFile_ = false;
    const CURLcode code = curl_easy_perform(handle.get());
    const char* finalUrl = nullptr;
    curl_easy_getinfo(handle.get(), CURLINFO_EFFECTIVE_URL, &finalUrl);
    result_.finalUrl = finalUrl ? withoutCredentials(finalUrl) : shownUrl_;
    long tunnelStatus = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    if (tunnelStatus >= 300) return refusedBy("proxy", static_cast<int>(tunnelStatus));
    return judge(code);
}

/// False when another try may help.
bool Download::refusedBy(const char* whom, int status) {
    lastFailure_ =
        std::string("the ") + whom + " answers with status " + std::to_string(status) + reasonOf(status);
    if (!isWorthAnotherTry(status)) fail(ErrorKind::Failed, lastFailure_);
    return false;
}

bool Download::judge(CURLcode code) {
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    if (code == CURLE_ABORTED_BY_CALLBACK) failInterrupted();
    const int status = response_.status;
    const bool answered = code == CURLE_OK || code == CURLE_WRITE_ERROR;
    // With 416 the server's file has become shorter than what is here.
    if (answered && (status == 416 || isOfAnotherFile_)) return startAgain();
    if (answered && status != 200 && status != 206) return refusedBy("server", status);
    if (code != CURLE_OK) {
        lastFailure_ = *curlMessage_ ? curlMessage_ : curl_easy_strerror(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION)
            lastFailure_ +=
                "; the certificates of authorities that are not installed are named by "
                "SSL_CERT_FILE or SSL_CERT_DIR";
        if (!isWorthAnotherTry(code)) fail(ErrorKind::Failed, lastFailure_);
        return false;
    }
    if (!bodyStarted_) startBody();
    if (isOfAnotherFile_) return startAgain();
    lastFailure_ = "the connection ended early";
    return total_ == 0 || received_ == total_;
}

bool Download::startAgain() {
    restart();
    lastFailure_ = "the server's file changes while it is fetched";
    return false;
}

void Download::restart() {
    if (::ftruncate(target_.descriptor(), 0) != 0 || ::lseek(target_.descriptor(), 0, SEEK_SET) != 0)
        throw errnoError(errno, "cannot write", file_.string());
    received_ = total_ = 0;
    begun_ = HttpResponse();
}

void Download::startBody() {
    bodyStarted_ = true;
    if (response_.status == 206) return startPart();
    restart();
    total_ = response_.contentLength.value_or(0);
    begun_ = response_;
    if (total_ > options_.maxBytes)
        fail(ErrorKind::Failed, "the file is larger than " + std::to_string(options_.maxBytes) + " bytes");
}

/// A server that does not look at "If-Range" sends a part of whatever its file is now.
void Download::startPart() {
    const uint64_t stated = response_.rangeTotal.value_or(total_);
    const bool fits = response_.rangeStart == received_ && stated > 0 && (total_ == 0 || stated == total_);
    if (received_ == 0 && !fits)
        fail(ErrorKind::Failed, "the server answers with another part of the file than was asked for");
    isOfAnotherFile_ = !fits || !response_.isOfSameVersion(begun_);
    total_ = stated;
}

void Download::write(const char* bytes, size_t count) {
    if (count > options_.maxBytes - received_)
        fail(ErrorKind::Failed, "the file is larger than " + std::to_string(options_.maxBytes) + " bytes");
    writeAll(target_, {bytes, count}, file_.string());
    received_ += count;
    if (options_.progress) options_.progress(received_, total_);
}

size_t Download::onHeader(char* line, size_t size, size_t count, void* self) {
    static_cast<Download*>(self)->response_.readHeaderLine({line, size * count});
    return size * count;
}

size_t Download::onBody(char* bytes, size_t size, size_t count, void* self) {
    Download& download = *static_cast<Download*>(self);
    // The page that comes with an error is not the file.
    if (download.response_.status != 200 && download.response_.status != 206) return 0;
    const bool written = download.guarded([&] {
        if (!download.bodyStarted_) download.startBody();
        if (!download.isOfAnotherFile_) download.write(bytes, size * count);
    });
    return written && !download.isOfAnotherFile_ ? size * count : 0;
}

int Download::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    activity::sign();  // what takes too long here is ended here
    const auto* download = static_cast<Download*>(self);
    return download->isCancelled() || download->isTooLate() ? 1 : 0;
}

}  // namespace

bool isHttpUrl(const std::string& text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

std::string withoutCredentials(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return url;
    const size_t end = std::min(url.find_first_of("/?#", start + 3), url.size());
    const size_t at = url.rfind('@', end);
    return at == std::string::npos || at < start ? url : url.substr(0, start + 3) + url.substr(at + 1);
}

HttpDownloadResult downloadToFile(const std::string& url, const fs::path& file,
                                  const HttpDownloadOptions& options) {
    static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (ready != CURLE_OK) throw Error(ErrorKind::Failed, "the HTTP library does not start");
    if (!isHttpUrl(url))
        throw Error(ErrorKind::Usage, "is no http:// or https:// address", withoutCredentials(url));
    return Download(url, file, options).run();
}

}  // namespace platform
