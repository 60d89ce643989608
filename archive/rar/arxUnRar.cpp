// The RAR reader and the loader of its extraction module.
#include "archive/rar/arxUnRar.h"

#include "archive/arxCrc.h"
#include "archive/arxHelpers.h"
#include "archive/rar/arxRarHeader.h"
#include "platform/DateTime.h"
#include "platform/FileAttributes.h"
#include "platform/Folders.h"
#include "platform/ScopeGuard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace sorvane {

// ---------------------------------------------------------------------------
// The module

namespace {

void* MissingOpen(RAROpenArchiveDataEx* data) {
    if (data != nullptr) data->OpenResult = ERAR_EOPEN;
    return nullptr;
}
int MissingClose(void*) {
    return ERAR_SUCCESS;
}
int MissingReadHeader(void*, RARHeaderDataEx*) {
    return ERAR_BAD_DATA;
}
int MissingProcess(void*, int, const char*, const char*) {
    return ERAR_BAD_ARCHIVE;
}
void MissingSetCallback(void*, UNRARCALLBACK, std::intptr_t) {}

std::string ProgramFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return "";
    std::string text(path.data(), static_cast<std::size_t>(length));
    const auto slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

struct ModuleHolder {
    std::mutex Lock;
    std::string Folder;
    bool Tried = false;
    void* Handle = nullptr;
    TRarEngine Engine = MissingRarEngine();

    void Release() {
        if (Handle != nullptr) dlclose(Handle);
        Handle = nullptr;
        Engine = MissingRarEngine();
        Tried = false;
    }
    ~ModuleHolder() { Release(); }
};

ModuleHolder& Holder() {
    static ModuleHolder holder;
    return holder;
}

template <typename Proc> bool Lookup(void* module, const char* name, Proc& proc) {
    proc = reinterpret_cast<Proc>(dlsym(module, name));
    return proc != nullptr;
}

} // namespace

TRarEngine MissingRarEngine() {
    TRarEngine engine;
    engine.OpenArchiveEx = MissingOpen;
    engine.CloseArchive = MissingClose;
    engine.ReadHeaderEx = MissingReadHeader;
    engine.ProcessFile = MissingProcess;
    engine.SetCallback = MissingSetCallback;
    return engine;
}

const TRarEngine& RarEngine() {
    ModuleHolder& holder = Holder();
    std::lock_guard<std::mutex> guard(holder.Lock);
    if (holder.Tried) return holder.Engine;
    holder.Tried = true;
    const std::string folder = holder.Folder.empty() ? ProgramFolder() : holder.Folder;
    void* module = dlopen((folder + "/" + kRarModuleFileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return holder.Engine;
    TRarEngine engine;
    if (Lookup(module, "RAROpenArchiveEx", engine.OpenArchiveEx) &&
        Lookup(module, "RARCloseArchive", engine.CloseArchive) &&
        Lookup(module, "RARReadHeaderEx", engine.ReadHeaderEx) &&
        Lookup(module, "RARProcessFile", engine.ProcessFile) &&
        Lookup(module, "RARSetCallback", engine.SetCallback)) {
        engine.Loaded = true;
        holder.Handle = module;
        holder.Engine = engine;
    } else {
        dlclose(module);
    }
    return holder.Engine;
}

void SetRarModuleFolder(const std::string& folder) {
    ModuleHolder& holder = Holder();
    std::lock_guard<std::mutex> guard(holder.Lock);
    holder.Release();
    holder.Folder = folder;
}

int RarResultMessage(int code) {
    switch (code) {
    case ERAR_END_ARCHIVE:
        return kMsgEofNotFound;
    case ERAR_NO_MEMORY:
        return kMsgOutOfMemory;
    case ERAR_BAD_DATA:
        return kMsgBadBlock;
    case ERAR_BAD_ARCHIVE:
    case ERAR_UNKNOWN_FORMAT:
        return kMsgUnsupportedArchive;
    case ERAR_EOPEN:
        return kMsgOpenError;
    case ERAR_ECREATE:
    case ERAR_EWRITE:
        return kMsgWriteError;
    case ERAR_ECLOSE:
        return kMsgCloseError;
    case ERAR_EREAD:
        return kMsgReadError;
    case ERAR_UNKNOWN:
        return kMsgBrokenVolumeChain;
    case ERAR_MISSING_PASSWORD:
        return kMsgInvalidPassword;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The walk

namespace {

constexpr std::uint8_t kStoredMethod = 0x30;
// A member of a solid archive decoded on from the members before it.
constexpr std::uint16_t kRarSolidMember = 0x0010;
constexpr std::int64_t kMaxLinkTarget = 1023;
constexpr int kMaxVolumes = 1000;

// A block of the old kinds that have no data part (AV, sub-block,
// protection, signature), whole inside the volume: passed over by its header.
bool OldBlockWithoutData(const TRarBlock& block, std::int64_t size) {
    constexpr std::uint8_t kOldAvBlock = 0x76, kOldSignatureBlock = 0x79;
    return block.Type >= kOldAvBlock && block.Type <= kOldSignatureBlock && block.HeaderSize >= 7 &&
           block.HeaderSize <= size - block.Offset;
}

int Trampoline(unsigned msg, std::intptr_t user, std::intptr_t p1, std::intptr_t p2) {
    return reinterpret_cast<TUnRar*>(user)->Callback(msg, p1, p2);
}

} // namespace

TUnRar::TUnRar() = default;

void TUnRar::ReportBadHeader(const std::string& path, std::int64_t pos) {
    ReportError(path, "the header at offset " + std::to_string(pos), VolumeName, kMsgBadFileHeader);
}

void TUnRar::WalkVolume(const std::string& path, std::int64_t start, bool& more) {
    more = false;
    lastSplitAfter_ = false;
    TFileStream32 file(path, TFileStream32::kModeReadDenyWrite);
    if (file.Handle < 0) RaiseError(path, "", "", kMsgOpenError);
    TArxStreamSource source(file);
    TRarMainHeader main;
    const TArxHeaderRead head = ReadRarMainHeader(source, start, main);
    if (head == TArxHeaderRead::CutShort) RaiseError(path, "", "", kMsgReadError);
    if (head == TArxHeaderRead::Bad) RaiseError(path, "", "", kMsgUnsupportedArchive);

    std::int64_t pos = main.FirstBlock;
    bool lastBad = false; // the block before failed its header checksum
    while (!GetCancel()) {
        TRarBlock block;
        const TArxHeaderRead read = ReadRarBlock(source, pos, block);
        if (read == TArxHeaderRead::End) {
            if (block.Type == kRarEndBlock && RarHeaderCrcHolds(source, block)) {
                more = (block.Flags & kRarEndNextVolume) != 0;
            } else if (!lastBad && OldBlockWithoutData(block, source.Size())) {
                pos += block.HeaderSize;
                continue;
            } else if (pos != source.Size() || lastBad) {
                // Blocks end quietly only at a sound end block, or with the
                // volume in archives that keep none.
                ReportBadHeader(path, pos);
                if (FindSoundBlock(source, pos + 1, pos)) {
                    lastBad = false;
                    continue;
                }
            } else if (NeedsEndBlock()) {
                ReportError(path, "the archive ends without its end block", VolumeName,
                            kMsgReadError);
            }
            break;
        }
        if (read == TArxHeaderRead::Bad) {
            ReportBadHeader(path, pos);
            if (!FindSoundBlock(source, pos + 1, pos)) break;
            lastBad = false;
            continue;
        }
        // A header that fails its checksum: its sizes lead on only when the
        // block they point at reads soundly.
        if (!RarHeaderCrcHolds(source, block)) {
            if (lastBad || read != TArxHeaderRead::Header || block.SplitBefore()) {
                ReportBadHeader(path, pos);
                if (lastBad) {
                    if (!FindSoundBlock(source, pos + 1, pos)) break;
                    lastBad = false;
                    continue;
                }
            } else {
                TRarMember damaged = MemberOf(source, block);
                damaged.BadHeader = true;
                members_.push_back(std::move(damaged));
            }
            lastBad = afterDamage_ = true;
            lastSplitAfter_ = false;
            pos = block.Next();
            continue;
        }
        // The next block lies after this one and inside the volume; a member
        // whose data run past it cannot be had, and is named after the rest.
        if (!RarDataWhole(block, source)) {
            if (read == TArxHeaderRead::Header && block.SplitBefore() && !members_.empty()) {
                cut_ = members_.back();
                members_.pop_back();
            } else if (read == TArxHeaderRead::Header) {
                cut_ = MemberOf(source, block);
            } else {
                ReportError(path,
                            "the archive ends inside the block at offset " + std::to_string(pos),
                            VolumeName, kMsgReadError);
            }
            lastSplitAfter_ = false;
            break;
        }
        lastBad = false;
        if (read == TArxHeaderRead::Header) TakeMember(source, block);
        pos = block.Next();
    }
    more = more || lastSplitAfter_;
}

// The walk finds its way again behind damaged headers: the first file or
// end block from `from` whose header checksum holds and whose data lie in
// the volume (a file block that begins a member). The members it passed
// over cannot be named: their headers are what is damaged.
bool TUnRar::FindSoundBlock(TArxByteSource& source, std::int64_t from, std::int64_t& found) {
    constexpr std::int64_t kWindow = 64 * 1024;
    constexpr std::int64_t kBlockHead = 7;
    // A file header beyond this (fields, salt, times and a long name) is taken for noise.
    constexpr std::int64_t kLargestFileHeader = 4200;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(kWindow + kBlockHead));
    for (std::int64_t at = from; at + kBlockHead <= source.Size() && !GetCancel(); at += kWindow) {
        const std::int64_t got =
            source.ReadAt(at, window.data(), static_cast<std::int64_t>(window.size()));
        for (std::int64_t i = 0; i + kBlockHead <= got && i < kWindow; ++i) {
            const std::uint8_t* head = window.data() + i;
            const std::uint8_t type = head[2];
            const std::int64_t size = head[5] | (head[6] << 8);
            const bool longBlock = (head[4] & 0x80) != 0;
            const bool candidate =
                (type == kRarFileBlock && longBlock && size >= 32 && size <= kLargestFileHeader) ||
                (type == kRarEndBlock && size >= kBlockHead);
            if (!candidate) continue;
            TRarBlock block;
            const TArxHeaderRead read = ReadRarBlock(source, at + i, block);
            const bool file = read == TArxHeaderRead::Header && !block.SplitBefore() &&
                              RarDataWhole(block, source);
            const bool end = read == TArxHeaderRead::End && block.Type == kRarEndBlock;
            if ((file || end) && RarHeaderCrcHolds(source, block)) {
                found = at + i;
                afterDamage_ = true;
                lastSplitAfter_ = false;
                return true;
            }
        }
    }
    return false;
}

TUnRar::TRarMember TUnRar::MemberOf(TArxByteSource& source, const TRarBlock& block) {
    TRarMember m;
    m.Volume = volumes_.empty() ? 0 : volumes_.size() - 1;
    m.Offset = block.Offset;
    m.Solid = (block.Flags & kRarSolidMember) != 0;
    m.Flags = block.Flags;
    m.HostOS = block.HostOs;
    m.Crc = block.Crc;
    m.Time = block.DosTime;
    m.UnpVer = block.UnpackVersion;
    m.Method = block.Method;
    m.Packed = block.Packed;
    m.Unpacked = block.Unpacked;
    if (const auto time = RarModifiedTime(block)) {
        m.UnixTime = time->first;
        m.Nanoseconds = time->second;
    }
    const TRarName name = RarStoredName(block);
    m.Unicode = !name.Oem;
    m.Name = name.Oem ? StoredNameToAnsi(name.Text, TNameHost::Dos, TranslateOemChar)
                      : SlashToBackslash(name.Text);
    if (block.UnixLink()) {
        // The target is the member's data, stored.
        m.Link = true;
        if (m.Method == kStoredMethod) {
            m.LinkTarget.assign(static_cast<std::size_t>(std::min(block.Packed, kMaxLinkTarget)),
                                '\0');
            const std::int64_t read =
                m.LinkTarget.empty()
                    ? 0
                    : source.ReadAt(block.Offset + block.HeaderSize, m.LinkTarget.data(),
                                    static_cast<std::int64_t>(m.LinkTarget.size()));
            m.LinkTarget.resize(static_cast<std::size_t>(std::max<std::int64_t>(read, 0)));
            m.LinkTarget.resize(std::min(m.LinkTarget.size(), m.LinkTarget.find('\0')));
        }
    }
    const std::uint32_t attr = block.Attributes() & 0xFFu;
    m.Directory = block.Folder();
    m.Attr = attr | (m.Directory ? kDosDirectory : 0);
    return m;
}

void TUnRar::TakeMember(TArxByteSource& source, const TRarBlock& block) {
    lastSplitAfter_ = block.SplitAfter();
    if (block.SplitBefore()) {
        // The whole member's CRC is in its last part.
        if (!members_.empty()) members_.back().Crc = block.Crc;
        return;
    }
    TRarMember m = MemberOf(source, block);
    m.AfterDamage = std::exchange(afterDamage_, false);
    if (m.Directory) {
        folders_.push_back(members_.size());
    } else if (MatchFileSpecDirs(m.Name, FileSpec, ExclusionList, RecurseDirs)) {
        ArchiveTotal += m.Packed;
        FileTotal += m.Unpacked;
        MaxFileDate = std::max(MaxFileDate, m.Time);
    }
    members_.push_back(std::move(m));
}

// Walks the first volume and every next one the set needs, asking for each
// as the module would when it reached the end of the one before.
void TUnRar::ResolveVolumes() {
    members_.clear();
    volumes_.clear();
    folders_.clear();
    cut_.reset();
    afterDamage_ = false;
    DetectVolumeNumber();
    VolumeName = ArchiveFile;
    volumes_.push_back(ArchiveFile);
    bool more = false;
    WalkVolume(ArchiveFile, std::max<std::int64_t>(StartOffset, 0), more);
    while (more && !GetCancel()) {
        std::string name = MakeVolumeName(VolumeName, VolumeNumber);
        bool loops = static_cast<int>(volumes_.size()) >= kMaxVolumes;
        const bool accepted = !loops && AskNextVolume(name, VolumeNumber);
        // A set that leads back to one of its volumes ends there.
        if (accepted && std::find(volumes_.begin(), volumes_.end(), name) != volumes_.end())
            loops = true;
        if (loops) ReportError(name, "", ArchiveFile, kMsgBrokenVolumeChain);
        if (loops || !accepted) {
            // Declined: the members before the one that goes on are extracted,
            // then the run ends with its progress complete.
            if (lastSplitAfter_ && !members_.empty()) members_.back().Incomplete = true;
            *CancelFlagRef = 0;
            break;
        }
        VolumeName = name;
        volumes_.push_back(name);
        WalkVolume(name, 0, more);
    }
    BytesRemaining = ArchiveTotal;
}

void TUnRar::CreateRememberedFolders() {
    if (OutputMode != kOutputFiles || !CreateStoredDirs || !UseStoredDirs) return;
    for (const std::size_t index : folders_) {
        // Through the guard like every member name: nothing outside ExtractDir.
        SetCurrentFileName(members_[index].Name + "\\");
        if (!CurrentNameRefused)
            RememberFolder(CurrentFileName, members_[index].UnixTime, members_[index].Time,
                           members_[index].Nanoseconds);
    }
    CurrentFileName.clear();
}

// ---------------------------------------------------------------------------
// The pass

void TUnRar::ExtractFiles(std::unique_ptr<TArxBaseStream>&, int) {
    const TRarEngine& engine = Engine != nullptr ? *Engine : RarEngine();
    if (!engine.Loaded) RaiseError(ArchiveFile, "", "", kMsgUnrarNotFound);
    ResolveVolumes();
    CreateRememberedFolders();
    RunPass(engine);
}

bool TUnRar::Selected(const TRarMember& member) {
    return !member.Directory &&
           MatchFileSpecDirs(member.Name, FileSpec, ExclusionList, RecurseDirs);
}

void TUnRar::ReportNotExtracted(const TRarMember& member, const std::string& why, int code) {
    // A folder entry is made from the walk, unless the walk could not take it.
    const bool lost = member.Directory && (member.BadHeader || (cut_ && &member == &*cut_));
    if ((lost || Selected(member)) && !GetCancel()) ReportError(member.Name, why, VolumeName, code);
}

bool TUnRar::NeedsEndBlock() const {
    // RAR 2.0 and later end every volume with an end block; older archives
    // end with their last member.
    constexpr std::uint8_t kFirstVersionWithEndBlock = 20;
    return std::any_of(members_.begin(), members_.end(), [](const TRarMember& member) {
        return member.UnpVer >= kFirstVersionWithEndBlock;
    });
}

void* TUnRar::OpenAt(const TRarEngine& engine, std::size_t index) {
    const TRarMember& member = members_[index];
    std::vector<const char*> names;
    for (std::size_t i = member.Volume; i < volumes_.size(); ++i)
        names.push_back(volumes_[i].c_str());
    RAROpenArchiveDataEx open;
    open.Volumes = names.data();
    open.VolumeCount = static_cast<unsigned>(names.size());
    open.StartOffset = member.Volume == 0 ? std::max<std::int64_t>(StartOffset, 0) : 0;
    open.ResumeAt = member.Offset;
    open.OpenMode = RAR_OM_EXTRACT;
    void* handle = engine.OpenArchiveEx(&open);
    if (handle != nullptr && open.OpenResult == ERAR_SUCCESS) {
        engine.SetCallback(handle, Trampoline, reinterpret_cast<std::intptr_t>(this));
        return handle;
    }
    if (handle != nullptr) engine.CloseArchive(handle);
    const int id = RarResultMessage(static_cast<int>(open.OpenResult));
    // The archive itself cannot be read: the run ends before any member.
    if (index == 0) RaiseError(ArchiveFile, "", "", id != 0 ? id : kMsgOpenError);
    ReportNotExtracted(member, "", id != 0 ? id : kMsgOpenError);
    return nullptr;
}

bool TUnRar::ReadMemberHeader(const TRarEngine& engine, void* handle, std::size_t index) {
    RARHeaderDataEx header{};
    const int result = engine.ReadHeaderEx(handle, &header);
    const std::int64_t unpacked = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(header.UnpSizeHigh) << 32) | header.UnpSize);
    // The module and the walk agree on what member this is.
    return result == ERAR_SUCCESS && unpacked == members_[index].Unpacked;
}

// The members in the walk's order. A member the module fails on ends that
// member: the module is opened anew at the next member's block, as it is
// after damaged blocks the walk passed over. A member of a solid archive that
// is decoded on from the ones before cannot be had once the module starts
// anew, and is named as not extracted, as is every member the module cannot
// give a header for.
void TUnRar::RunPass(const TRarEngine& engine) {
    struct CloseAlways {
        const TRarEngine& engine;
        void* handle = nullptr;
        void Close() {
            if (handle != nullptr) engine.CloseArchive(handle);
            handle = nullptr;
        }
        ~CloseAlways() { Close(); }
    } module{engine};
    bool fresh = true; // the module is to be opened at the member in hand
    std::size_t index = 0;
    for (; index < members_.size() && !GetCancel(); ++index) {
        const TRarMember& member = members_[index];
        if (member.BadHeader) {
            ReportNotExtracted(member, "", kMsgBadFileHeader);
            fresh = true;
            continue;
        }
        if (member.AfterDamage) fresh = true;
        if (fresh && member.Solid && !member.Directory) {
            ReportNotExtracted(member, "solid: the members before it cannot be decoded",
                               kMsgReadError);
            continue;
        }
        if (!fresh && !ReadMemberHeader(engine, module.handle, index)) fresh = true;
        if (fresh) {
            module.Close();
            fresh = false;
            module.handle = OpenAt(engine, index);
            if (module.handle == nullptr || !ReadMemberHeader(engine, module.handle, index)) {
                if (module.handle != nullptr) ReportNotExtracted(member, "", kMsgBadFileHeader);
                fresh = true;
                continue;
            }
        }
        if (member.Incomplete) {
            // Its next part was declined: the member cannot end, and the
            // module is stopped there.
            ReportNotExtracted(member, "", kMsgReadError);
            BytesRemaining = 0;
            DoProgress(ArchiveTotal, 1, 1);
            *CancelFlagRef = 1;
            return;
        }
        const int result = ProcessOne(engine, module.handle, member);
        if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
        if (result == ERAR_SUCCESS || result == ERAR_UNKNOWN_FORMAT ||
            result == ERAR_MISSING_PASSWORD)
            continue;
        // Reported; the module is not trusted to go on after it.
        if (result == ERAR_NO_MEMORY) break;
        fresh = true;
    }
    if (!GetCancel()) {
        for (std::size_t rest = index + 1; rest < members_.size(); ++rest)
            ReportNotExtracted(members_[rest], "not reached", kMsgReadError);
    }
    if (cut_) ReportNotExtracted(*cut_, "the archive ends inside the member", kMsgReadError);
}

int TUnRar::ProcessOne(const TRarEngine& engine, void* handle, const TRarMember& member) {
    const bool selected = Selected(member);
    if (selected && member.Link) {
        // Refused like the tar reader's links: nothing is made for it.
        SetCurrentFileName(member.Name);
        if (!CurrentNameRefused)
            ReportError(member.Name, "symbolic link to " + member.LinkTarget, ArchiveFile,
                        kMsgUnknownFileType);
        const int result = engine.ProcessFile(handle, RAR_SKIP, nullptr, nullptr);
        MemberDone({member.Packed, member.Flags});
        return result;
    }
    if (selected) return ProcessMember(engine, handle, member);
    return engine.ProcessFile(handle, RAR_SKIP, nullptr, nullptr);
}

int TUnRar::ProcessMember(const TRarEngine& engine, void* handle, const TRarMember& member) {
    current_ = &member;
    const TScopeGuard forget([this] {
        current_ = nullptr;
        out_.reset();
    });
    StoredName = member.Name;
    if (OutputMode == kOutputFiles) {
        SetCurrentFileName(member.Name);
        if (CurrentNameRefused) return engine.ProcessFile(handle, RAR_SKIP, nullptr, nullptr);
    } else {
        CurrentFileName = member.Name;
    }
    MemberEncrypted = PasswordFailed = false;
    if (!CheckOverwrite(false)) return engine.ProcessFile(handle, RAR_SKIP, nullptr, nullptr);

    outputOpen_ = stopped_ = false;
    written_ = 0;
    out_.reset();
    // The output is opened when the first byte arrives, so a member the
    // module cannot decode leaves any existing file alone.
    if (OutputMode == kOutputCallerStream && !OpenMemberOutput())
        return engine.ProcessFile(handle, RAR_SKIP, nullptr, nullptr);
    Crc32.Start(0xFFFFFFFFu);
    const int result =
        engine.ProcessFile(handle, OutputMode == kOutputFiles ? RAR_EXTRACT : RAR_TEST, nullptr,
                           OutputMode == kOutputFiles ? CurrentFileName.c_str() : nullptr);
    if (pending_) return result;
    // The reader stopped the module over this member and said why: the
    // module passes over the rest of it and the pass goes on.
    const bool stoppedHere = stopped_ && !GetCancel();
    bool whole = result == ERAR_SUCCESS && !stopped_ && !GetCancel();
    if (whole && written_ != member.Unpacked) {
        ReportError(member.Name, "", VolumeName, kMsgReadError);
        whole = false;
    }
    // An empty member has no data to open its output with.
    if (whole && !outputOpen_ && !OpenMemberOutput()) whole = false;
    if (result != ERAR_SUCCESS && !stopped_ && !GetCancel()) {
        const int id = RarResultMessage(result);
        ReportError(member.Name, "", VolumeName, id);
    }
    const std::string eventName = OutputMode == kOutputFiles ? CurrentFileName : member.Name;
    if (outputOpen_ && member.UnixTime)
        SetFileAttrUnixTime(out_, eventName, member.Attr & 0xFFu, *member.UnixTime,
                            member.Nanoseconds);
    else if (outputOpen_)
        SetFileAttrDate(out_, eventName, member.Attr & 0xFFu, member.Time);
    // What went wrong was reported above or by the writer.
    MemberVerdict({.Result = whole         ? TDecodeResult::Done
                             : GetCancel() ? TDecodeResult::Canceled
                                           : TDecodeResult::Corrupt,
                   .CrcWidth = 32,
                   .StoredCrc = ~member.Crc,
                   .DeclaredSize = member.Unpacked});
    MemberDone({member.Packed, member.Flags});
    return stoppedHere ? ERAR_SUCCESS : result;
}

bool TUnRar::OpenMemberOutput() {
    if (!OpenOutputFile(out_, CurrentFileName, StoredName)) {
        stopped_ = true;
        return false;
    }
    outputOpen_ = true;
    return true;
}

// ---------------------------------------------------------------------------
// The callback

int TUnRar::Callback(unsigned Msg, std::intptr_t P1, std::intptr_t P2) {
    try {
        switch (Msg) {
        case UCM_CHANGEVOLUME:
            return OnChangeVolume(reinterpret_cast<char*>(P1));
        case UCM_PROCESSDATA:
            return OnData(reinterpret_cast<const std::uint8_t*>(P1), static_cast<std::int64_t>(P2));
        case UCM_NEEDPASSWORD:
            return OnPassword(reinterpret_cast<char*>(P1), static_cast<std::int64_t>(P2));
        default:
            return -1;
        }
    } catch (...) {
        // Nothing is thrown through the module: the pass rethrows it.
        pending_ = std::current_exception();
        stopped_ = true;
        return -1;
    }
}

int TUnRar::OnData(const std::uint8_t* data, std::int64_t count) {
    if (GetCancel() || current_ == nullptr || stopped_) return -1;
    if (count <= 0 || data == nullptr) return 0;
    // Never more than the member's size from its header.
    if (count > current_->Unpacked - written_) {
        ReportError(current_->Name, "", VolumeName, kMsgCorruptInput);
        stopped_ = true;
        return -1;
    }
    if (!outputOpen_ && !OpenMemberOutput()) return -1;
    if (WriteOutput(out_.get(), data, 1, count, 32) <= 0) {
        stopped_ = true; // reported by the writer
        return -1;
    }
    written_ += count;
    DoProgress(ArchiveTotal, current_->Unpacked, written_);
    return 0;
}

int TUnRar::OnPassword(char* buffer, std::int64_t size) {
    if (buffer == nullptr || size <= 0) return -1;
    const std::string name = current_ != nullptr ? current_->Name : ArchiveFile;
    std::string password = Password;
    // A password set before the run is used whether or not the event is there.
    if (password.empty()) {
        if (!OnGetPassword) {
            ReportError(name, "", ArchiveFile, kMsgInvalidPassword);
            stopped_ = true;
            return -1;
        }
        bool tryAgain = true;
        Timer.Pause();
        OnGetPassword(*this, OutputMode == kOutputFiles ? CurrentFileName : name, password,
                      tryAgain);
        Timer.Resume();
        if (!tryAgain || password.empty()) {
            ReportError(name, "User canceled", ArchiveFile, kMsgInvalidPassword);
            stopped_ = true;
            return -1;
        }
    }
    const std::size_t length = std::min<std::size_t>(password.size(), size - 1);
    std::memcpy(buffer, password.data(), length);
    buffer[length] = '\0';
    return 0;
}

int TUnRar::OnChangeVolume(char* name) {
    if (name == nullptr) return -1;
    std::string next(name, strnlen(name, kRarVolumeNameSize - 1));
    // The walk has resolved the set: a volume it holds is only a notice.
    if (std::find(volumes_.begin(), volumes_.end(), next) != volumes_.end()) return 0;
    if (!AskNextVolume(next, VolumeNumber)) {
        BytesRemaining = 0;
        DoProgress(ArchiveTotal, 1, 1);
        return -1;
    }
    const std::size_t length = std::min<std::size_t>(next.size(), kRarVolumeNameSize - 1);
    std::memcpy(name, next.data(), length);
    name[length] = '\0';
    VolumeName = next;
    return 0;
}

} // namespace sorvane
