// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// pdf417-clipboard: holds one enhanced metafile on the X11 CLIPBOARD selection
// for the library, so that the picture outlives the program that copied it,
// as a picture on the Windows clipboard does.
//
// The library and this program talk over standard input and output as
// clipboard_protocol.h says: the picture comes in; "ready" goes out once the
// server has answered; the selection is taken only when the library says
// "take", which it does only while it still waits. Then it serves the
// selection until another client takes it, finishes the transfers under way,
// and exits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/native/clipboard_protocol.h"

namespace pdf417::native {
namespace {

using Clock = std::chrono::steady_clock;

// A transfer whose requestor stays silent this long has been abandoned.
constexpr auto kStalledTransfer = std::chrono::seconds(10);
// Getting the server's time stamp is one round trip; this is only a backstop.
constexpr auto kTimestampWait = std::chrono::seconds(5);

struct EventDeleter {
  void operator()(void* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

bool ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// The picture exactly as announced; a host that died halfway gives nothing.
std::optional<std::vector<std::uint8_t>> ReadPicture(int fd) {
  std::uint8_t header[kClipboardHeaderSize];
  if (!ReadExactly(fd, header, sizeof header)) return std::nullopt;
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < sizeof header; ++i) size |= std::uint64_t{header[i]} << (8 * i);
  if (size == 0 || size > kLargestClipboardPicture) return std::nullopt;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(size));
  if (!ReadExactly(fd, picture.data(), picture.size())) return std::nullopt;
  return picture;
}

// True only for "take"; end of file means the library stopped waiting.
bool ToldToTake() {
  std::uint8_t word = 0;
  return ReadExactly(STDIN_FILENO, &word, 1) && word == kClipboardTake;
}

bool Say(std::uint8_t answer) {
  ssize_t written;
  do written = write(STDOUT_FILENO, &answer, 1);
  while (written < 0 && errno == EINTR);
  return written == 1;
}

// Standard input and output point at the library's pipes until the answer is
// given; afterwards nothing of the host stays open here.
void LetGoOfHostPipes() {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  close(null);
}

class ClipboardOwner {
 public:
  ClipboardOwner(xcb_connection_t* connection, xcb_screen_t* screen,
                 std::vector<std::uint8_t> picture)
      : connection_(connection), screen_(screen), picture_(std::move(picture)),
        // The core limit, not the larger one BIG-REQUESTS allows: a reply above
        // it would arrive as one huge GetProperty at the requestor, which is
        // what INCR is there to avoid.
        largestReply_(std::size_t{xcb_get_setup(connection)->maximum_request_length} * 4 -
                      sizeof(xcb_change_property_request_t)) {}
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // Everything before the selection is touched: atoms, a window, the time.
  bool Prepare();
  bool TakeOwnership();
  // Until the selection is lost and its transfers are over, or the server goes.
  void Serve();

 private:
  struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    std::size_t sent;
    Clock::time_point lastHeard;
  };

  void InternAtoms();
  std::optional<xcb_timestamp_t> ServerTime();
  void OnSelectionRequest(const xcb_selection_request_event_t& request);
  bool Convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
  bool ConvertMultiple(xcb_window_t requestor, xcb_atom_t property);
  void StartTransfer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type);
  void OnPropertyNotify(const xcb_property_notify_event_t& notify);
  void EndTransfer(std::vector<Transfer>::iterator transfer);
  void DropStalledTransfers();
  void Reply(const xcb_selection_request_event_t& request, xcb_atom_t property);

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  std::vector<std::uint8_t> picture_;
  std::size_t largestReply_;
  xcb_window_t window_ = XCB_NONE;
  xcb_timestamp_t ownedSince_ = XCB_CURRENT_TIME;
  bool lost_ = false;
  std::vector<Transfer> transfers_;

  struct {
    xcb_atom_t clipboard, targets, timestamp, multiple, incr, atomPair, emf, xEmf, stamp;
  } atoms_{};
};

void ClipboardOwner::InternAtoms() {
  struct Name {
    const char* text;
    xcb_atom_t* atom;
  };
  const Name names[] = {
      {"CLIPBOARD", &atoms_.clipboard}, {"TARGETS", &atoms_.targets},
      {"TIMESTAMP", &atoms_.timestamp}, {"MULTIPLE", &atoms_.multiple},
      {"INCR", &atoms_.incr},           {"ATOM_PAIR", &atoms_.atomPair},
      {"image/emf", &atoms_.emf},       {"image/x-emf", &atoms_.xEmf},
      {"PDF417_TIMESTAMP", &atoms_.stamp},
  };
  xcb_intern_atom_cookie_t cookies[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) {
    cookies[i] = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(names[i].text)),
                                 names[i].text);
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    std::unique_ptr<xcb_intern_atom_reply_t, EventDeleter> reply(
        xcb_intern_atom_reply(connection_, cookies[i], nullptr));
    *names[i].atom = reply ? reply->atom : XCB_NONE;
  }
}

// Ownership must be taken with a real server time, not CurrentTime, so that
// requests and clears can be ordered against it. An empty append to a property
// of our own window makes the server send a PropertyNotify that carries one.
std::optional<xcb_timestamp_t> ClipboardOwner::ServerTime() {
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atoms_.stamp, XCB_ATOM_STRING, 8,
                      0, nullptr);
  xcb_flush(connection_);
  const auto deadline = Clock::now() + kTimestampWait;
  while (true) {
    Event event(xcb_poll_for_event(connection_));
    if (event) {
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto& notify = *reinterpret_cast<xcb_property_notify_event_t*>(event.get());
      if (notify.window == window_ && notify.atom == atoms_.stamp) return notify.time;
      continue;
    }
    if (xcb_connection_has_error(connection_)) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&wait, 1, static_cast<int>(left.count()));
  }
}

bool ClipboardOwner::Prepare() {
  InternAtoms();
  if (atoms_.clipboard == XCB_NONE || atoms_.emf == XCB_NONE || atoms_.xEmf == XCB_NONE ||
      atoms_.stamp == XCB_NONE) {
    return false;
  }
  window_ = xcb_generate_id(connection_);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const std::optional<xcb_timestamp_t> now = ServerTime();
  if (!now) return false;
  ownedSince_ = *now;
  return true;
}

bool ClipboardOwner::TakeOwnership() {
  xcb_set_selection_owner(connection_, window_, atoms_.clipboard, ownedSince_);
  std::unique_ptr<xcb_get_selection_owner_reply_t, EventDeleter> owner(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, atoms_.clipboard), nullptr));
  return owner && owner->owner == window_;
}

void ClipboardOwner::Serve() {
  while (!(lost_ && transfers_.empty())) {
    xcb_flush(connection_);
    Event event(xcb_poll_for_event(connection_));
    if (!event) {
      if (xcb_connection_has_error(connection_)) return;
      DropStalledTransfers();
      if (lost_ && transfers_.empty()) return;
      pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&wait, 1, transfers_.empty() ? -1 : 1000);
      continue;
    }
    switch (event->response_type & 0x7F) {
      case 0: {
        // A requestor window that went away mid-transfer: nobody to send to.
        const auto& error = *reinterpret_cast<xcb_generic_error_t*>(event.get());
        if (error.error_code == XCB_WINDOW) {
          std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == error.resource_id; });
        }
        break;
      }
      case XCB_SELECTION_REQUEST:
        OnSelectionRequest(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
        break;
      case XCB_SELECTION_CLEAR: {
        const auto& clear = *reinterpret_cast<xcb_selection_clear_event_t*>(event.get());
        if (clear.selection == atoms_.clipboard && clear.owner == window_) lost_ = true;
        break;
      }
      case XCB_PROPERTY_NOTIFY:
        OnPropertyNotify(*reinterpret_cast<xcb_property_notify_event_t*>(event.get()));
        break;
      default:
        break;
    }
  }
  xcb_flush(connection_);
}

void ClipboardOwner::OnSelectionRequest(const xcb_selection_request_event_t& request) {
  // Clients older than the conventions leave the property None and mean the target.
  const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
  const bool ours = !lost_ && request.selection == atoms_.clipboard && request.owner == window_ &&
                    (request.time == XCB_CURRENT_TIME || request.time >= ownedSince_);
  bool done = false;
  if (ours && request.target == atoms_.multiple) {
    done = ConvertMultiple(request.requestor, request.property);
  } else if (ours) {
    done = Convert(request.requestor, request.target, property);
  }
  Reply(request, done ? property : XCB_NONE);
}

bool ClipboardOwner::Convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
  if (target == atoms_.targets) {
    const xcb_atom_t targets[] = {atoms_.targets, atoms_.timestamp, atoms_.multiple, atoms_.emf,
                                  atoms_.xEmf};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                        std::size(targets), targets);
    return true;
  }
  if (target == atoms_.timestamp) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER,
                        32, 1, &ownedSince_);
    return true;
  }
  if (target != atoms_.emf && target != atoms_.xEmf) return false;
  if (picture_.size() > largestReply_) {
    StartTransfer(requestor, property, target);
  } else {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, target, 8,
                        static_cast<std::uint32_t>(picture_.size()), picture_.data());
  }
  return true;
}

// The requestor lists (target, property) pairs; a pair that cannot be served
// gets its property replaced by None, as the conventions ask.
bool ClipboardOwner::ConvertMultiple(xcb_window_t requestor, xcb_atom_t property) {
  if (property == XCB_NONE) return false;
  std::unique_ptr<xcb_get_property_reply_t, EventDeleter> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4 / 2 * 2;
  std::vector<xcb_atom_t> pairs(values, values + count);
  bool refusedAny = false;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    if (pairs[i] == atoms_.multiple || pairs[i + 1] == XCB_NONE ||
        !Convert(requestor, pairs[i], pairs[i + 1])) {
      pairs[i + 1] = XCB_NONE;
      refusedAny = true;
    }
  }
  if (refusedAny) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, reply->type, 32,
                        static_cast<std::uint32_t>(pairs.size()), pairs.data());
  }
  return true;
}

// INCR: announce the size, then send one chunk each time the requestor has
// deleted the property, and end with an empty one.
void ClipboardOwner::StartTransfer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type) {
  std::erase_if(transfers_, [&](const Transfer& t) {
    return t.requestor == requestor && t.property == property;
  });
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &events);
  const auto size = static_cast<std::uint32_t>(picture_.size());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1,
                      &size);
  transfers_.push_back({requestor, property, type, 0, Clock::now()});
}

void ClipboardOwner::OnPropertyNotify(const xcb_property_notify_event_t& notify) {
  if (notify.state != XCB_PROPERTY_DELETE) return;
  const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
    return t.requestor == notify.window && t.property == notify.atom;
  });
  if (transfer == transfers_.end()) return;
  const std::size_t chunk = std::min(largestReply_, picture_.size() - transfer->sent);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
                      transfer->type, 8, static_cast<std::uint32_t>(chunk),
                      picture_.data() + transfer->sent);
  if (chunk == 0) {
    EndTransfer(transfer);
    return;
  }
  transfer->sent += chunk;
  transfer->lastHeard = Clock::now();
}

void ClipboardOwner::EndTransfer(std::vector<Transfer>::iterator transfer) {
  const xcb_window_t requestor = transfer->requestor;
  transfers_.erase(transfer);
  const bool stillUsed = std::any_of(transfers_.begin(), transfers_.end(),
                                     [&](const Transfer& t) { return t.requestor == requestor; });
  if (!stillUsed && requestor != window_) {
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &none);
  }
}

void ClipboardOwner::DropStalledTransfers() {
  const auto now = Clock::now();
  for (auto transfer = transfers_.begin(); transfer != transfers_.end();) {
    if (now - transfer->lastHeard < kStalledTransfer) {
      ++transfer;
      continue;
    }
    EndTransfer(transfer);
    transfer = transfers_.begin();
  }
}

void ClipboardOwner::Reply(const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  // SendEvent always copies 32 bytes; the event structure is shorter.
  char event[32] = {};
  static_assert(sizeof notify <= sizeof event);
  std::memcpy(event, &notify, sizeof notify);
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
}

xcb_screen_t* ScreenNumber(xcb_connection_t* connection, int number) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (; screens.rem > 0; --number, xcb_screen_next(&screens)) {
    if (number == 0) return screens.data;
  }
  return nullptr;
}

// Serves the picture; false when CLIPBOARD could not be taken or the library
// gave up before saying "take".
bool OfferPicture(std::vector<std::uint8_t> picture) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  xcb_screen_t* screen =
      xcb_connection_has_error(connection) ? nullptr : ScreenNumber(connection, screenNumber);
  bool owns = false;
  if (screen != nullptr) {
    ClipboardOwner owner(connection, screen, std::move(picture));
    if (!owner.Prepare()) {
      Say(kClipboardRefused);
    } else if (Say(kClipboardReady) && ToldToTake()) {
      owns = owner.TakeOwnership();
      // Owning it, serve it even when the host is gone by now: it may no
      // longer hear the answer, but the earlier owner has lost the selection
      // already, and the picture is better there than nothing.
      Say(owns ? kClipboardOwner : kClipboardRefused);
      if (owns) {
        LetGoOfHostPipes();
        owner.Serve();
      }
    }
    // Else the library gave up waiting: leave without touching the selection.
  } else {
    Say(kClipboardRefused);
  }
  xcb_disconnect(connection);
  return owns;
}

int Run() {
  // Leave the host behind: a hangup of its terminal or session must not take
  // the picture with it, nor a requestor that hangs up on us.
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  close_range(3, ~0U, 0);  // whatever the starter left open
  setsid();                // the library's spawn did it already; harmless then
  // The library waits for this first process, which exits at once; the one
  // that stays is then no child of the host's and leaves no zombie there.
  const pid_t stays = fork();
  if (stays > 0) _exit(0);
  std::optional<std::vector<std::uint8_t>> picture;
  if (stays == 0 && chdir("/") == 0) picture = ReadPicture(STDIN_FILENO);
  if (!picture) {
    Say(kClipboardRefused);
    return 1;
  }
  return OfferPicture(std::move(*picture)) ? 0 : 1;
}

}  // namespace
}  // namespace pdf417::native

int main() { return pdf417::native::Run(); }
