// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// A Windows host of the DLL (32- or 64-bit), run under Wine by the native tests. It
// loads the DLL as any host does (LoadLibrary, GetProcAddress), then carries
// out its arguments in order and prints one line for each result, which the
// native side checks:
//
//   exports                  each export by name and by ordinal: "export NAME ORD BYNAME BYORDINAL"
//   pops                     bytes each export removes from the stack: "pops NAME BYTES"
//   default                  PDF417SetDefault
//   info1=t,x,ratio,compact  PDF417SetInfo1        info2=rows,cols,orient,frame  PDF417SetInfo2
//   size=w,h                 PDF417SetSize         msghex=HEX  PDF417SetMessage
//   back=r,g,b  bar=r,g,b    the colour calls
//   bmp=PATH  wmf=PATH       "bmp RESULT", "wmf RESULT"
//   clip                     PDF417CopyToClipboard: "clip RESULT"
//   play=WMF,BMP             plays a placeable metafile with GDI onto a bitmap, saved as a one-bit BMP
//   playemf=EMF,BMP,W,H      the same for an enhanced metafile, its frame onto a W x H bitmap
//   emfbits=PATH             the clipboard's enhanced metafile, as bytes
//   formats                  the clipboard's formats: "formats N N ..."
//   puttext=TEXT  text       CF_TEXT onto the clipboard; its content: "text TEXT"
//   holder=on  holder=off    another process opens the clipboard and holds it until off
//   child=ARGS               runs this program with ARGS (same DLL) and waits for it
//   hold=READY,RELEASE       (the holder) opens the clipboard, signals READY, waits for RELEASE
//   savemany=bmp|wmf,PATH,N  N saves to PATH: "saved SUCCEEDED N"
//   readmany=PATH,N          N reads of PATH as another program makes them: "read WHOLE UNOPENED TORN"
//
// Exit code 0 when every step could be carried out, 2 when one could not.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf417.h"

namespace {

// The export table as hosts know it.
struct Export {
  const char* name;
  int ordinal;
};
constexpr Export kExports[] = {
    {"PDF417CopyToClipboard", 1}, {"PDF417SaveAsWMF", 2},  {"PDF417SaveAsBMP", 3},
    {"PDF417SetInfo1", 4},        {"PDF417SetInfo2", 5},   {"PDF417SetBackColor", 6},
    {"PDF417SetBarColor", 7},     {"PDF417SetDefault", 8}, {"PDF417SetMessage", 9},
    {"PDF417SetSize", 10},
};

HMODULE library = nullptr;
std::string libraryPath;
std::string selfPath;

[[noreturn]] void Fail(const std::string& why) {
  std::printf("error %s\n", why.c_str());
  std::fflush(stdout);
  std::exit(2);
}

// Resolves by name, through the header's own stdcall prototype.
template <typename Function>
Function* Resolve(Function*, const char* name) {
  FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) Fail(std::string("no export ") + name);
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}
#define PDF417(name) Resolve(&name, #name)

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string> Fields(const std::string& value, std::size_t count) {
  auto fields = Split(value, ',');
  if (fields.size() != count) Fail("expected " + std::to_string(count) + " fields in '" + value + "'");
  return fields;
}

int Int(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

// Calls `function` with eight zero words on the stack and returns how many
// bytes it removed: a stdcall function removes its arguments, a cdecl one none.
// Done in assembly because the compiler would otherwise repair the stack.
// x64 has one calling convention, in which the caller cleans up: nothing to tell.
#if defined(_M_IX86) || defined(__i386__)
std::uint32_t BytesPopped(void* function) {
  std::uint32_t popped;
  asm volatile(
      "mov %%esp, %%esi\n\t"
      "pushl $0\n\tpushl $0\n\tpushl $0\n\tpushl $0\n\t"
      "pushl $0\n\tpushl $0\n\tpushl $0\n\tpushl $0\n\t"
      "mov %%esp, %%edi\n\t"
      "call *%%ebx\n\t"
      "mov %%esp, %%eax\n\t"
      "sub %%edi, %%eax\n\t"
      "mov %%esi, %%esp\n\t"
      : "=a"(popped)
      : "b"(function)
      : "ecx", "edx", "esi", "edi", "memory", "cc");
  return popped;
}
#else
std::uint32_t BytesPopped(void*) { Fail("pops: 32-bit only"); }
#endif

void SaveBytes(const std::string& path, const void* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    Fail("cannot write " + path);
  }
}

std::vector<std::uint8_t> LoadBytes(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot read " + path);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(file);
  return bytes;
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Plays a picture onto a screen-compatible bitmap at one pixel per logical
// unit and saves it as this library's BMP would be: GDI's one-bit capture.
template <typename Play>
void PlayToBmp(int width, int height, const std::string& path, Play play) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  if (dc == nullptr || bitmap == nullptr) Fail("no bitmap to play onto");
  HGDIOBJ original = SelectObject(dc, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // shows what is not painted
  if (!play(dc, all)) Fail("playback failed");
  SelectObject(dc, original);

  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
  std::vector<std::uint8_t> file(62 + static_cast<std::size_t>(stride) * height);
  file[0] = 'B';
  file[1] = 'M';
  PutU32(&file[2], static_cast<std::uint32_t>(file.size()));
  PutU32(&file[10], 62);
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(&file[14]);
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = 1;
  info->biCompression = BI_RGB;
  info->biSizeImage = stride * static_cast<std::uint32_t>(height);
  if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), &file[62], reinterpret_cast<BITMAPINFO*>(info),
                DIB_RGB_COLORS) != height) {
    Fail("capture failed");
  }
  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  SaveBytes(path, file.data(), file.size());
}

void PlayPlaceableMetafile(const std::string& wmfPath, const std::string& bmpPath) {
  const auto bytes = LoadBytes(wmfPath);
  if (bytes.size() < 22 + 18) Fail(wmfPath + " is too short");
  const int width = static_cast<std::int16_t>(bytes[10] | bytes[11] << 8);
  const int height = static_cast<std::int16_t>(bytes[12] | bytes[13] << 8);
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - 22), bytes.data() + 22);
  if (metafile == nullptr) Fail(wmfPath + " is not a metafile GDI accepts");
  PlayToBmp(width, height, bmpPath, [&](HDC dc, const RECT&) { return PlayMetaFile(dc, metafile) != 0; });
  DeleteMetaFile(metafile);
}

void PlayEnhancedMetafile(const std::string& emfPath, const std::string& bmpPath, int width, int height) {
  const auto bytes = LoadBytes(emfPath);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (metafile == nullptr) Fail(emfPath + " is not an enhanced metafile GDI accepts");
  PlayToBmp(width, height, bmpPath, [&](HDC dc, const RECT& all) { return PlayEnhMetaFile(dc, metafile, &all) != 0; });
  DeleteEnhMetaFile(metafile);
}

template <typename Use>
void WithClipboard(Use use) {
  if (!OpenClipboard(nullptr)) Fail("cannot open the clipboard");
  use();
  CloseClipboard();
}

HENHMETAFILE ClipboardPicture() {
  auto picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  if (picture == nullptr) Fail("no enhanced metafile on the clipboard");
  return picture;
}

void PutText(const std::string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  WithClipboard([&] {
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, memory) == nullptr) Fail("the clipboard refused the text");
  });
}

PROCESS_INFORMATION Spawn(const std::string& arguments) {
  std::string commandLine = "\"" + selfPath + "\" \"" + libraryPath + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Fail("cannot start " + commandLine);
  }
  return process;
}

void WaitFor(PROCESS_INFORMATION& process) {
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) Fail("a child did not finish");
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != 0) Fail("a child failed");
}

struct Holder {
  PROCESS_INFORMATION process{};
  HANDLE release = nullptr;
  bool running = false;
};
Holder holder;

void StartHolder() {
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string readyName = "pdf417-holder-ready-" + id, releaseName = "pdf417-holder-release-" + id;
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  holder.release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
  holder.process = Spawn("hold=" + readyName + "," + releaseName);
  HANDLE waitOn[] = {ready, holder.process.hProcess};
  if (WaitForMultipleObjects(2, waitOn, FALSE, 30000) != WAIT_OBJECT_0) Fail("the holder did not open the clipboard");
  CloseHandle(ready);
  holder.running = true;
}

void StopHolder() {
  if (!holder.running) Fail("no holder runs");
  SetEvent(holder.release);
  WaitFor(holder.process);
  CloseHandle(holder.release);
  holder.running = false;
}

void Hold(const std::string& readyName, const std::string& releaseName) {
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName.c_str());
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, releaseName.c_str());
  if (ready == nullptr || release == nullptr) Fail("no events to hold by");
  // With a window of its own: Wine lets a second OpenClipboard(NULL) through
  // while the first was made with NULL too, as from the same owner.
  HWND window = CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window == nullptr || !OpenClipboard(window)) Fail("the holder cannot open the clipboard");
  SetEvent(ready);
  WaitForSingleObject(release, 60000);
  CloseClipboard();
  DestroyWindow(window);
}

std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Whether the bytes are one whole BMP or placeable metafile, by the sizes
// their headers give.
bool Whole(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M') return U32At(bytes, 2) == bytes.size();
  if (bytes.size() >= 22 + 18 && U32At(bytes, 0) == 0x9AC6CDD7u) {
    return std::size_t{U32At(bytes, 22 + 6)} * 2 == bytes.size() - 22;  // the metafile's size in words
  }
  return false;
}

// Reads as a viewer would: opened for reading, shared for reading only, so
// that a rename over the file must wait until it is closed again.
void ReadMany(const std::string& path, int count) {
  // From the first save on: the writers may start later than the reader.
  for (int wait = 0; wait < 30000 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++wait) Sleep(1);
  int whole = 0, unopened = 0, torn = 0;
  for (int i = 0; i < count; ++i) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      ++unopened;
      continue;
    }
    std::vector<std::uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD got = 0;
    const bool read = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    (read && got == bytes.size() && Whole(bytes) ? whole : torn) += 1;
  }
  std::printf("read %d %d %d\n", whole, unopened, torn);
}

void Step(const std::string& step) {
  const std::size_t equals = step.find('=');
  const std::string key = step.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);

  if (key == "exports") {
    for (const Export& e : kExports) {
      FARPROC byName = GetProcAddress(library, e.name);
      FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(e.ordinal));
      std::printf("export %s %d %p %p\n", e.name, e.ordinal, reinterpret_cast<void*>(byName),
                  reinterpret_cast<void*>(byOrdinal));
    }
  } else if (key == "pops") {
    for (const Export& e : kExports) {
      if (std::strcmp(e.name, "PDF417CopyToClipboard") == 0) continue;  // leaves the clipboard alone
      FARPROC address = GetProcAddress(library, e.name);
      if (address == nullptr) Fail(std::string("no export ") + e.name);
      std::printf("pops %s %u\n", e.name, BytesPopped(reinterpret_cast<void*>(address)));
    }
  } else if (key == "default") {
    PDF417(PDF417SetDefault)();
  } else if (key == "info1") {
    const auto f = Fields(value, 4);
    PDF417(PDF417SetInfo1)(Int(f[0]), std::strtod(f[1].c_str(), nullptr), std::strtod(f[2].c_str(), nullptr),
                           static_cast<std::uint8_t>(Int(f[3])));
  } else if (key == "info2") {
    const auto f = Fields(value, 4);
    PDF417(PDF417SetInfo2)(Int(f[0]), Int(f[1]), Int(f[2]), Int(f[3]));
  } else if (key == "size") {
    const auto f = Fields(value, 2);
    PDF417(PDF417SetSize)(Int(f[0]), Int(f[1]));
  } else if (key == "msghex") {
    PDF417(PDF417SetMessage)(FromHex(value).c_str());
  } else if (key == "back" || key == "bar") {
    const auto f = Fields(value, 3);
    (key == "back" ? PDF417(PDF417SetBackColor) : PDF417(PDF417SetBarColor))(Int(f[0]), Int(f[1]), Int(f[2]));
  } else if (key == "bmp") {
    std::printf("bmp %d\n", PDF417(PDF417SaveAsBMP)(value.c_str()));
  } else if (key == "wmf") {
    std::printf("wmf %d\n", PDF417(PDF417SaveAsWMF)(value.c_str()));
  } else if (key == "clip") {
    std::printf("clip %d\n", PDF417(PDF417CopyToClipboard)());
  } else if (key == "play") {
    const auto f = Fields(value, 2);
    PlayPlaceableMetafile(f[0], f[1]);
  } else if (key == "playemf") {
    const auto f = Fields(value, 4);
    PlayEnhancedMetafile(f[0], f[1], Int(f[2]), Int(f[3]));
  } else if (key == "emfbits") {
    WithClipboard([&] {
      HENHMETAFILE picture = ClipboardPicture();
      std::vector<std::uint8_t> bits(GetEnhMetaFileBits(picture, 0, nullptr));
      GetEnhMetaFileBits(picture, static_cast<UINT>(bits.size()), bits.data());
      SaveBytes(value, bits.data(), bits.size());
    });
  } else if (key == "formats") {
    std::string line = "formats";
    WithClipboard([&] {
      for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        line += ' ';
        line += std::to_string(format);
      }
    });
    std::printf("%s\n", line.c_str());
  } else if (key == "puttext") {
    PutText(value);
  } else if (key == "text") {
    WithClipboard([&] {
      HANDLE memory = GetClipboardData(CF_TEXT);
      const char* text = memory != nullptr ? static_cast<const char*>(GlobalLock(memory)) : nullptr;
      std::printf("text %s\n", text != nullptr ? text : "(none)");
      if (text != nullptr) GlobalUnlock(memory);
    });
  } else if (key == "holder") {
    value == "on" ? StartHolder() : StopHolder();
  } else if (key == "hold") {
    const auto f = Fields(value, 2);
    Hold(f[0], f[1]);
  } else if (key == "savemany") {
    const auto f = Fields(value, 3);
    auto save = f[0] == "bmp" ? PDF417(PDF417SaveAsBMP) : PDF417(PDF417SaveAsWMF);
    int succeeded = 0;
    for (int i = 0; i < Int(f[2]); ++i) succeeded += save(f[1].c_str()) == 1;
    std::printf("saved %d %d\n", succeeded, Int(f[2]));
  } else if (key == "readmany") {
    const auto f = Fields(value, 2);
    ReadMany(f[0], Int(f[1]));
  } else if (key == "child") {
    PROCESS_INFORMATION child = Spawn(value);
    WaitFor(child);
  } else {
    Fail("unknown step '" + step + "'");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DLL STEP...\n", argv[0]);
    return 2;
  }
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  selfPath = self;
  libraryPath = argv[1];
  library = LoadLibraryA(libraryPath.c_str());
  if (library == nullptr) Fail("cannot load " + libraryPath);
  for (int i = 2; i < argc; ++i) Step(argv[i]);
  if (holder.running) StopHolder();
  FreeLibrary(library);
  return 0;
}
