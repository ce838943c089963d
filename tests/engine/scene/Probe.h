/*
 * Provides a component and an asset for scene tests, with reflected fields that cover plain
 * values, a list and references to objects, components and assets. Lifecycle callbacks go through
 * Note into one Journal, so the order of steps across several probes reads from a single list.
 * Nothing here empties the journal, so entries outlive the probes that wrote them.
 */
#pragma once
// A component that writes every lifecycle step it receives to a shared journal.
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"

#include <string>
#include <vector>

namespace Engine::Testing
{
std::vector<std::string>& Journal();

class ProbeSettings : public Asset
{
public:
    float m_Radius = 1;
    Ref<ProbeSettings> m_Fallback;
    int loads = 0;
    static void Reflect(Fields<ProbeSettings>& f)
    {
        f.Field("m_Radius", &ProbeSettings::m_Radius).Field("m_Fallback", &ProbeSettings::m_Fallback);
    }
    void OnLoaded() override
    {
        // Zero passes; -0.5 throws before the counter below moves, so a rejected load is not
        // counted.
        if (m_Radius < 0)
            throw ContentError(path(), "m_Radius", "must not be negative");
        ++loads;
    }
};

class Probe : public Behaviour
{
public:
    std::string m_Label = "probe";
    int m_Count = 1;
    float m_Speed = 2.5f;
    glm::vec3 m_Offset{0, 0, 0};
    std::vector<int> m_Values;
    Ref<GameObject> m_Target;
    Ref<Probe> m_Peer;
    Ref<ProbeSettings> m_Settings;
    Ref<Transform> m_Anchor;

    int updates = 0;

    static void Reflect(Fields<Probe>& f)
    {
        f.Field("m_Label", &Probe::m_Label)
            .Field("m_Count", &Probe::m_Count)
            .Field("m_Speed", &Probe::m_Speed)
            .Field("m_Offset", &Probe::m_Offset)
            .Field("m_Values", &Probe::m_Values)
            .Field("m_Target", &Probe::m_Target)
            .Field("m_Peer", &Probe::m_Peer)
            .Field("m_Settings", &Probe::m_Settings)
            .Field("m_Anchor", &Probe::m_Anchor);
    }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        // Ten updates add one journal entry, while the counter reaches 10.
        if (updates++ == 0)
            Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // The label is read at each step; with the default one, Awake gives "probe:Awake".
    void Note(const char* step) { Journal().push_back(m_Label + ":" + step); }
};
} // namespace Engine::Testing
