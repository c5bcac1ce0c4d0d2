// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/player_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vorlen {

namespace {

// The module is opened with every symbol bound at once, so that a library missing under it
// fails the opening instead of the finale, and the finale's first calls find their work done;
// and locally, so that none of the sound libraries' names can stand in for another library's.
PlayerModuleEntryFunction openModule(const std::string& path)
{
    if (path.empty())
        return nullptr;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    void* entry = dlsym(module, PlayerModuleEntry);
    if (!entry) {
        dlclose(module);
        return nullptr;
    }
    // Never closed: the players it makes run its code until the program ends.
    return reinterpret_cast<PlayerModuleEntryFunction>(entry);
}

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string playerModulePath(const std::string& executableDir)
{
    const std::filesystem::path program(executableDir);
    const std::filesystem::path installed =
        (program / VORLEN_PLAYER_MODULE_FROM_PROGRAM / PlayerModuleFileName).lexically_normal();
    if (isFile(installed))
        return installed.string();
    const std::filesystem::path beside = program / PlayerModuleFileName;
    return isFile(beside) ? beside.string() : std::string();
}

PlayerModule::PlayerModule(std::string path)
    : m_path(std::move(path)), m_entry(m_opened.get_future().share())
{
}

PlayerModule::~PlayerModule()
{
    if (m_opener.joinable())
        m_opener.join();
}

void PlayerModule::prepare()
{
    std::call_once(m_started, [this] {
        try {
            m_opener = std::thread([this] { m_opened.set_value(openModule(m_path)); });
        } catch (...) {
            m_opened.set_value(openModule(m_path)); // no thread to be had: open it here
        }
    });
}

PlayerModuleEntryFunction PlayerModule::entry()
{
    prepare();
    return m_entry.get();
}

bool PlayerModule::isOpen()
{
    return entry() != nullptr;
}

std::shared_ptr<MediaControl> PlayerModule::createPlayer()
{
    const PlayerModuleEntryFunction make = entry();
    std::shared_ptr<MediaControl> player;
    if (!make || !make(&player))
        return {};
    return player;
}

} // namespace vorlen
