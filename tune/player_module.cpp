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
PlayerModule::Entries openModule(const std::string& path)
{
    if (path.empty())
        return {};
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {};
    void* create = dlsym(module, PlayerModuleEntry);
    void* prepare = dlsym(module, PlayerModulePrepare);
    void* release = dlsym(module, PlayerModuleRelease);
    if (!create || !prepare || !release) {
        dlclose(module);
        return {};
    }
    // Never closed: the players it makes run its code until the program ends.
    return {reinterpret_cast<PlayerModuleEntryFunction>(create),
            reinterpret_cast<PlayerModulePrepareFunction>(prepare),
            reinterpret_cast<PlayerModuleReleaseFunction>(release)};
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
    : m_path(std::move(path)), m_entries(m_opened.get_future().share())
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
        const auto open = [this] {
            const Entries opened = openModule(m_path);
            {
                std::lock_guard lock(m_soundMutex);
                m_known = opened;
                m_open = true;
                passSoundWish();
            }
            m_opened.set_value(opened);
        };
        try {
            m_opener = std::thread(open);
        } catch (...) {
            open(); // no thread to be had: open it here
        }
    });
}

void PlayerModule::prepareSound(const std::string& tunePath)
{
    {
        std::lock_guard lock(m_soundMutex);
        m_wish = SoundWish::Ready;
        m_tunePath = tunePath;
        passSoundWish();
    }
    prepare();
}

void PlayerModule::releaseSound()
{
    std::lock_guard lock(m_soundMutex);
    m_wish = SoundWish::Dropped;
    passSoundWish();
}

void PlayerModule::passSoundWish()
{
    if (!m_open || !m_known.prepare)
        return;
    // Both return at once: the module does the work on a thread of its own.
    if (m_wish == SoundWish::Ready)
        m_known.prepare(m_tunePath.c_str());
    else if (m_wish == SoundWish::Dropped)
        m_known.release();
    m_wish = SoundWish::None;
}

PlayerModule::Entries PlayerModule::entries()
{
    prepare();
    return m_entries.get();
}

bool PlayerModule::isOpen()
{
    return entries().create != nullptr;
}

std::shared_ptr<MediaControl> PlayerModule::createPlayer()
{
    const PlayerModuleEntryFunction make = entries().create;
    std::shared_ptr<MediaControl> player;
    if (!make || !make(&player))
        return {};
    return player;
}

} // namespace vorlen
