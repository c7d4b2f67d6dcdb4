#include "decoding/module.hpp"

#include <dlfcn.h>

#include <map>
#include <mutex>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace vantor {
namespace {

/// The running program's file, or nothing when the system won't say.
std::optional<Path> program_file() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return std::nullopt;
    path.resize(std::char_traits<char>::length(path.c_str()));
    std::error_code error;
    Path resolved = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
#else
    std::error_code error;
    Path resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return resolved;
#endif
}

Result<const DecodingModule*> load(const Path& path) {
    if (path.empty()) return fail("the program's own folder, beside which it lies, is unknown");
    // Kept open for the life of the process: decoders made by it may live until its end.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return fail("{}", reason != nullptr ? reason : path.string() + ": can't be opened");
    }
    auto* entry = reinterpret_cast<DecodingModuleEntry>(::dlsym(handle, decoding_module_entry));
    if (entry == nullptr) return fail("{} is not a decoding module", path.string());
    const DecodingModule* module = entry(decoding_module_version);
    if (module == nullptr) return fail("{} is of another build of the program", path.string());
    return module;
}

}  // namespace

const Path& installed_decoding_module() {
    static const Path path = [] {
        const Path relative = VANTOR_DECODING_MODULE;
        const auto program = program_file();
        // Never a path from the working folder, which could hold anyone's code.
        return program ? (program->parent_path() / relative).lexically_normal() : Path();
    }();
    return path;
}

Result<const DecodingModule*> open_decoding_module(const Path& path) {
    static std::mutex mutex;
    static std::map<Path, Result<const DecodingModule*>> opened;
    // Held while the module loads: a second thread that asks meanwhile waits for the same one.
    const std::scoped_lock lock(mutex);
    auto found = opened.find(path);
    if (found == opened.end()) found = opened.emplace(path, load(path)).first;
    return found->second;
}

}  // namespace vantor
