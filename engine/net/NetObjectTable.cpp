/*
 * Keeps the table of live networked objects by net id, numbers the objects placed in a scene, and
 * turns an object's whole replicated state into bytes and back. SceneBuilt must run between
 * building a scene and its Awake, because the mark it takes is what lets AssignSceneIds tell
 * placed objects from ones created later. WriteState and ApplyState are two halves of one format,
 * so both walk the behaviours and their schema fields in the same order. Entries in the table are
 * Ref handles that can outlive their object, so lookups may yield null.
 */
#include "net/NetObjectTable.h"

#include "core/Log.h"
#include "net/HandlerClock.h"
#include "net/NetMessages.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <filesystem>

namespace Engine::Net
{
NetworkIdentity* NetObjectTable::Find(uint32_t netId) const
{
    auto it = m_Objects.find(netId);
    return it == m_Objects.end() ? nullptr : it->second.Get();
}

// Returns a snapshot, so the table can change while a caller walks the result. Entries whose
// object is already gone are skipped, and the map's key order gives ascending net ids.
std::vector<NetworkIdentity*> NetObjectTable::All() const
{
    std::vector<NetworkIdentity*> result;
    result.reserve(m_Objects.size());
    for (const auto& [id, ref] : m_Objects)
        if (NetworkIdentity* identity = ref.Get())
            result.push_back(identity);
    return result;
}

// The identity must already have its net id, since that is the key; a second object with the same
// id replaces the first.
void NetObjectTable::Add(NetworkIdentity& identity)
{
    m_Objects[identity.netId()] = Ref<NetworkIdentity>(&identity);
}

void NetObjectTable::Remove(uint32_t netId)
{
    m_Objects.erase(netId);
}

// The list holds plain pointers, so a transform has to be removed before it dies. Adding one twice
// keeps a single entry.
void NetObjectTable::AddTransform(NetworkTransform& t)
{
    if (std::find(m_Transforms.begin(), m_Transforms.end(), &t) == m_Transforms.end())
        m_Transforms.push_back(&t);
}

void NetObjectTable::RemoveTransform(NetworkTransform& t)
{
    std::erase(m_Transforms, &t);
}

void NetObjectTable::SceneBuilt()
{
    // The incoming scene is built but not awake yet: every object of its document is older than
    // this probe, and anything its Awake instantiates is newer.
    Object probe;
    m_SceneMark = probe.instanceId();
    m_SceneWaking = true;
}

std::vector<NetworkIdentity*> NetObjectTable::SceneIdentities(const World& world) const
{
    std::vector<NetworkIdentity*> result;
    for (GameObject* root : world.RootObjects())
        if (root->sceneSlot() == SceneSlot::Active)
            for (NetworkIdentity* identity : root->GetComponentsInChildren<NetworkIdentity>(true))
                result.push_back(identity);
    return result;
}

// Numbers count positions in the document, not assignments. With three placed objects of which the
// second already has a net id, the first gets 1 and the third gets 3.
void NetObjectTable::AssignSceneIds(const World& world)
{
    // Document order is the same on every device.
    uint32_t next = 1;
    for (NetworkIdentity* identity : SceneIdentities(world))
    {
        if (!IsSceneDocumentObject(*identity))
            continue;
        if (identity->m_NetId != 0 || identity->m_SceneIdAssigned)
        {
            // The number is used up even though nothing is stored; otherwise later objects would
            // shift and no longer match the other devices.
            ++next;
            continue;
        }
        identity->m_SceneId = next++;
        identity->m_SceneIdAssigned = true;
    }
    m_SceneAssigned = true;
}

bool NetObjectTable::IsSceneDocumentObject(const NetworkIdentity& identity) const
{
    // Everything built from the scene's document is older than the mark taken before its Awake.
    return m_SceneMark == 0 || identity.instanceId() < m_SceneMark;
}

void NetObjectTable::StampNetworkedTemplates(World& world)
{
    namespace fs = std::filesystem;
    fs::path root = world.content().root() / "templates";
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
    {
        if (ec)
            break;
        if (!it->is_regular_file() || it->path().extension() != ".json")
            continue;
        // The id is the path below the templates folder without its extension, with forward
        // slashes on every platform: templates/props/crate.json becomes "props/crate".
        std::string path = fs::relative(it->path(), root).replace_extension().generic_string();
        try
        {
            Json doc = Content::LoadJson(it->path());
            // A template that refers to another one may inherit a NetworkIdentity its own file
            // doesn't list, so it is loaded and checked on the prototype below.
            bool networked = doc.contains("template");
            if (doc.contains("components") && doc["components"].is_array())
                for (const Json& c : doc["components"])
                    if (c.is_object() && c.value("type", "") == "NetworkIdentity")
                        networked = true;
            if (!networked)
                continue;
            GameObject& prototype = world.content().Template(path);
            if (NetworkIdentity* identity = prototype.GetComponent<NetworkIdentity>())
                if (identity->m_TemplateId.empty())
                    identity->m_TemplateId = path;
        }
        catch (const std::exception& e)
        {
            Log::Warning(std::string("[net] template '") + path + "' skipped: " + e.what());
        }
    }
}

// Layout is the behaviour count, then for each behaviour a byte length and its fields. Two
// behaviours with one float and no fields give 02, 04, four bytes, 00.
void NetObjectTable::WriteState(NetWriter& w, NetworkIdentity& identity)
{
    std::vector<NetworkBehaviour*> behaviours = identity.behaviours();
    w.WritePackedUInt32(static_cast<uint32_t>(behaviours.size()));
    NetWriter block;
    for (NetworkBehaviour* b : behaviours)
    {
        block.Clear();
        for (const FieldEntry& f : b->networkSchema().fields())
            f.write(*b, block);
        w.WritePackedUInt32(static_cast<uint32_t>(block.size()));
        w.WriteBytes(block.span());
    }
}

bool NetObjectTable::ApplyState(NetworkIdentity& identity, NetReader& states)
{
    std::vector<NetworkBehaviour*> behaviours = identity.behaviours();
    uint32_t count = states.ReadCount(Limits::MAX_BEHAVIOURS, 1);
    // Blocks are matched to behaviours by position alone, so a differing count makes the whole
    // state unusable.
    if (states.failed() || count != behaviours.size())
        return false;
    // First check every value, then store: a bad message changes nothing.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each pass starts from its own copy of the reader, placed just after the count, so the
        // second pass reads the same bytes again.
        NetReader r = states;
        for (NetworkBehaviour* b : behaviours)
        {
            uint32_t length = r.ReadPackedUInt32();
            NetReader block = r.ReadBlock(length);
            for (const FieldEntry& f : b->networkSchema().fields())
            {
                if (pass == 0)
                    f.skip(block);
                else
                    f.read(*b, block, false);
            }
            // A block must be used up exactly; leftover or missing bytes mean the sender's fields
            // differ from this schema.
            if (!block.finishedCleanly())
                return false;
        }
        if (!r.finishedCleanly())
            return false;
    }
    return true;
}

void NetObjectTable::RunDestroyCallbacks(NetworkIdentity& identity)
{
    if (identity.m_NetworkDestroyed)
        return;
    // Set before the callbacks run, so a callback that leads back here doesn't start them a second
    // time.
    identity.m_NetworkDestroyed = true;
    HandlerScope timed;
    for (NetworkBehaviour* b : identity.behaviours())
        b->OnNetworkDestroy();
}
} // namespace Engine::Net
