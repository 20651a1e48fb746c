// Remote assets: named asset packs (the voice packs "sound/<code>")
// downloaded from a base URL, verified and installed under the save folder.
//
// The base URL holds "index.json":
//   {"packs": [{"id": "sound/ru", "file": "ru.tar", "size": 12345,
//               "sha256": "<64 lowercase hex digits>"}, ...]}
// and each pack's archive (ustar) next to it. A download goes to
// "<save>/packs_tmp", must have exactly the listed size and SHA-256, and is
// unpacked there (entries that would land outside the pack folder refuse the
// whole pack); only then is it moved to "<save>/packs/<id>/" with a manifest
// "<save>/packs/<id>.pack.json" written last. The runner lays "<save>/packs"
// over the bundled assets, so "sound/ru/hello.ogg" then resolves.
//
// Pack ids are exactly "sound/<code>" for the 18 languages besides English
// (English ships with the game); an index entry with any other id is
// dropped. The runner lays "<save>/packs" over the assets only for the
// folders of installed packs (those with a manifest).
//
// Base URL rule: "https://..." and "file:///abs/dir" are used as given;
// "file://rel/dir" (no slash after the scheme) is a folder relative to the
// folder that holds the asset folder (for a build: the build folder, so the
// default "file://packs" is the packs the build generates). Plain "http://"
// is refused (the index that holds the checksums would travel unprotected)
// except to a loopback address, which tests use.
//
// An update replaces an installed pack only once the new one is complete; a
// failure at any step keeps the old pack, and init() settles an install that
// a crash interrupted (finished when it had reached its commit, else rolled
// back).
//
// Answers arrive as asynchronous events of kind "assets" (never inside the
// call), posted by the worker threads:
//   {"id":"remote_assets", "status":"download",
//    "total_size":N, "downloaded_size":M}       progress
//   {"id":"remote_assets", "status":"complete"}  the pack is installed
//   {"id":"remote_assets", "status":"error"}     failed; nothing of the pack
//                                                was installed
//   {"id":"remote_assets", "status":"index"}     the index fetch of this run
//                                                finished (kIndexArrived)
//
// No call waits for the network. init() starts fetching the index on its own
// thread; until it arrives, list_first/check/download answer from the copy
// kept from the last successful fetch (none on a first start: the listing is
// empty and download answers {"r":"unknown"}). A listener that lists the
// packs once (the language menu) also handles the "index" answer: it lists
// again, rebuilds what it built from the list and reruns whatever it decided
// from it (the first-run download), e.g.
//   void on_async(const std::string& kind, const nlohmann::json& m) override {
//     if (kind == ext::remote::kAsyncKind && m.value("status", "") == ext::remote::kIndexArrived)
//       rebuild_from(ext::remote::list_first("./sound/"));
//   }
// The answer comes once per init(), also when the fetch failed (the kept copy
// stays in use then); index_arrived() tells whether it has come.
//
// Settings ("config/remote_assets.json"): "base_url", "connect_timeout_s",
// "stall_timeout_s" (abort when no byte came for that long),
// "max_pack_bytes".
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace ext::remote {

inline constexpr const char* kAsyncKind = "assets";
inline constexpr const char* kIndexArrived = "index";  // the "status" of the index answer

// Reads the configuration and starts fetching the index in the background.
bool init();
// As init(), with this base URL in place of the configured one.
bool init(const std::string& base_url);
// Cancels a running download and waits for the worker.
void shutdown();

// The base URL after the rule above, against the folder holding the assets.
std::string resolve_base_url(const std::string& url, const std::filesystem::path& assets_parent);

// Names (language codes) of the packs under a folder such as "./sound/", in
// index order; "" after the last. Answers from the index as it stands now.
std::string list_first(const std::string& folder);
std::string list_next();

// Exactly {"r":"ready"} when the pack is installed, complete and matches the
// index; {"r":"absent"}, {"r":"damaged"} or {"r":"outdated"} otherwise.
std::string check(const std::string& pack_id);

// {"r":"start"} when the download began; {"r":"busy"} while another runs,
// {"r":"unknown"} for a pack not in the index, {"r":"off"} before init.
std::string download(const std::string& pack_id);
// Stops the running download. A cancelled download posts no answer: the
// caller knows it asked.
void cancel();
bool downloading();
// Tests only: called before each step of putting a downloaded pack in place
// ("manifest", "journal", "move_old", "move_new", "commit", "cleanup"). fail
// makes that step fail as a full disk would; crash stops the install there
// as if the process had died (nothing tidied, no answer). {} removes it.
enum class InstallFault { none, fail, crash };
void set_install_fault(std::function<InstallFault(const std::string& step)> hook);

// True once this run's index fetch finished (its "index" answer is posted).
bool index_arrived();

}  // namespace ext::remote
