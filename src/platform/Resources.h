#pragma once
// Built-in resources: data assets loaded by name. Content builders register what they read; game
// code asks by name and type, and gets nullptr when nothing of that name and type exists.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace platform {

class Resources {
public:
    template <class T>
    static void Register(std::string name, std::shared_ptr<T> asset) {
        Table()[std::move(name)] = Entry{std::type_index(typeid(T)), std::move(asset)};
    }
    template <class T>
    static T* Load(std::string_view name) {
        auto& t = Table();
        auto it = t.find(name);
        if (it == t.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
        return static_cast<T*>(it->second.asset.get());
    }
    static void Unregister(std::string_view name) {
        auto& t = Table();
        if (auto it = t.find(name); it != t.end()) t.erase(it);
    }
    static void Clear() { Table().clear(); }

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::shared_ptr<void> asset;
    };
    static std::map<std::string, Entry, std::less<>>& Table() {
        static std::map<std::string, Entry, std::less<>> t;
        return t;
    }
};

}  // namespace platform
