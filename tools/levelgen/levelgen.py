#!/usr/bin/env python3
"""Writes the single-player content: the eight mission scenes with their rules and objective
templates, the level list, the shooting range with its crate and its own level record.

    tools/levelgen/levelgen.py [CONTENT_DIR]

Levels are described below as data; routes keep clear of the obstacles by construction, and
the content tests sweep each leg to prove it.
"""
import json
import os
import sys

DESERT, SNOW = 0, 1
THEMES = {
    DESERT: {"ground": "arena/Sand", "wall": "arena/Sandstone", "block": "arena/Sandstone", "rock": "arena/Rock",
             "sky": [0.62, 0.78, 0.95, 1], "ambient": [0.42, 0.38, 0.32, 1], "sun": [1, 0.95, 0.82, 1]},
    SNOW: {"ground": "arena/Snow", "wall": "arena/Ice", "block": "arena/Ice", "rock": "arena/Rock",
           "sky": [0.78, 0.86, 0.95, 1], "ambient": [0.45, 0.5, 0.58, 1], "sun": [0.92, 0.96, 1, 1]},
}
PAINT = {"enemy": "singleplayer/EnemyPaint", "friend": "singleplayer/FriendPaint", "target": "singleplayer/TargetPaint"}


def mesh(name, primitive, material, position=(0, 0, 0), rotation=None, **shape):
    obj = {"name": name, "position": list(position),
           "components": [{"type": "MeshRenderer", "m_Mesh": dict(primitive=primitive, **shape),
                           "m_Materials": [material]}]}
    if rotation:
        obj["rotation"] = list(rotation)
    return obj


def arena(theme, half=22):
    t = THEMES[theme]
    size = 2 * half + 6
    walls = []
    for i, (pos, dims) in enumerate([((0, 0.75, half), (2 * half + 2, 1.5, 1)), ((0, 0.75, -half), (2 * half + 2, 1.5, 1)),
                                     ((half, 0.75, 0), (1, 1.5, 2 * half + 2)), ((-half, 0.75, 0), (1, 1.5, 2 * half + 2))]):
        w = mesh("Wall%d" % (i + 1), "Box", t["wall"], pos, size=list(dims))
        w["layer"] = "Default"
        w["components"].append({"type": "BoxCollider", "m_Size": list(dims)})
        walls.append(w)
    return [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 40, -31], "rotation": [56, 0, 0],
         "components": [{"type": "Camera", "m_FieldOfView": 50, "m_FarClipPlane": 200, "m_BackgroundColor": t["sky"]}]},
        {"name": "Lighting", "components": [{"type": "RenderSettings", "m_AmbientLight": t["ambient"]}]},
        {"name": "Sun", "position": [0, 20, 0], "rotation": [50, 35, 0],
         "components": [{"type": "Light", "m_Type": 1, "m_Color": t["sun"], "m_Intensity": 1.0, "m_Shadows": 2,
                         "m_ShadowStrength": 0.7}]},
        {"name": "Ground", "layer": "Ground",
         "components": [{"type": "MeshRenderer", "m_Mesh": {"primitive": "Plane", "size": [size, 0, size]},
                         "m_Materials": [t["ground"]]},
                        {"type": "BoxCollider", "m_Size": [size, 1, size], "m_Center": [0, -0.5, 0]}]},
        {"name": "Walls", "children": walls},
    ]


def obstacles(theme, blocks):
    t = THEMES[theme]
    children = []
    for i, (x, z, sx, sz, h) in enumerate(blocks):
        o = mesh("Block%d" % (i + 1), "Box", t["block"] if i % 2 == 0 else t["rock"], (x, h / 2, z), size=[sx, h, sz])
        o["layer"] = "Default"
        o["components"].append({"type": "BoxCollider", "m_Size": [sx, h, sz]})
        children.append(o)
    return {"name": "Obstacles", "children": children}


def spawn(position, heading):
    return {"name": "SpawnPoints", "components": [{"type": "SpawnManager"}], "children": [
        {"name": "SpawnPoint1", "layer": "Ignore Raycast", "position": [position[0], 0, position[1]],
         "rotation": [0, heading, 0],
         "components": [{"type": "SpawnPoint"},
                        {"type": "BoxCollider", "m_IsTrigger": True, "m_Size": [4, 2, 4], "m_Center": [0, 1, 0]}],
         "children": [mesh("Pad", "Cylinder", "arena/SpawnPad", (0, 0.01, 0), radius=1.6, height=0.02)]}]}


def marker(height=3.2):
    arrow = mesh("Arrow", "Cone", "singleplayer/Marker", (0, height, 0), (180, 0, 0), radius=0.45, height=0.9)
    arrow["components"].append({"type": "ObjectiveArrowBehaviour", "m_RotationSpeed": 0, "m_Amplitude": 0.3,
                                "m_Speed": 3})
    return arrow


def zone(name, x, z, size=5):
    return {"name": name, "layer": "Ignore Raycast", "position": [x, 0, z],
            "components": [{"type": "BoxCollider", "m_IsTrigger": True, "m_Size": [size, 2, size], "m_Center": [0, 1, 0]},
                           {"type": "TargetZone"}],
            "children": [mesh("Pad", "Cylinder", "singleplayer/ZonePad", (0, 0.02, 0), radius=size / 2, height=0.04),
                         marker()]}


def canteen(name, x, z):
    return {"name": name, "layer": "Ignore Raycast", "position": [x, 0.6, z],
            "components": [{"type": "SphereCollider", "m_IsTrigger": True, "m_Radius": 1.0},
                           {"type": "Collectible", "pickupName": "Canteen"}],
            "children": [mesh("Flask", "Cylinder", "singleplayer/Canteen", (0, 0, 0), radius=0.3, height=0.6),
                         mesh("Cap", "Cylinder", "tank/Metal", (0, 0.38, 0), radius=0.12, height=0.16)]}


def npc(name, kind, x, z, heading=0, primary=False, paint="enemy", speed=None, health=50):
    """kind: Npc or TargetNpc. A speed makes it a vehicle that follows the waypoints."""
    comps = [{"type": "Rigidbody", "m_IsKinematic": True, "m_UseGravity": False},
             {"type": "BoxCollider", "m_Size": [1.4, 1.0, 2.2]},
             {"type": kind, "m_MaximumHealth": health, "m_ExplosionDefinition": {"asset": "explosions/TankExplosion"},
              "m_Meshes": [name + "/Hull", name + "/Turret"]}]
    if kind == "TargetNpc":
        comps[2]["m_IsPrimaryObjective"] = primary
    if speed is not None:
        comps.append({"type": "Navigator", "m_MoveSpeed": speed})
    children = [mesh("Hull", "Box", PAINT[paint], (0, -0.05, 0), size=[1.3, 0.5, 2.0]),
                mesh("TrackLeft", "Box", "tank/Track", (-0.72, -0.2, 0), size=[0.26, 0.55, 2.1]),
                mesh("TrackRight", "Box", "tank/Track", (0.72, -0.2, 0), size=[0.26, 0.55, 2.1]),
                mesh("Turret", "Cylinder", PAINT[paint], (0, 0.38, -0.1), radius=0.42, height=0.36),
                mesh("Barrel", "Cylinder", "tank/Metal", (0, 0.4, 0.7), (90, 0, 0), radius=0.08, height=1.0)]
    if primary:
        children.append(marker(2.6))
    return {"name": name, "layer": "Players", "position": [x, 0.5, z], "rotation": [0, heading, 0],
            "components": comps, "children": children}


def route(prefix, points, loop=False):
    """Waypoints named prefix1..n; each hands on to the next (the last to the first on a loop)."""
    objs = []
    for i, (x, z) in enumerate(points):
        nxt = i + 1 if i + 1 < len(points) else (0 if loop else None)
        wp = {"type": "Waypoint"}
        if nxt is not None:
            wp["m_NextWaypoint"] = "%s%d" % (prefix, nxt + 1)
        objs.append({"name": "%s%d" % (prefix, i + 1), "layer": "Ignore Raycast", "position": [x, 0.5, z],
                     "components": [{"type": "SphereCollider", "m_IsTrigger": True, "m_Radius": 1.2}, wp]})
    return objs


def game_manager():
    return [{"name": "GameManager", "components": [
        {"type": "NetworkIdentity"},
        {"type": "GameManager", "m_ExplosionManagerTemplate": {"template": "explosions/ExplosionManager"},
         "m_KillLogPhrases": {"asset": "match/KillPhrases"},
         "m_RespawningTankTemplate": {"template": "match/RespawningTank", "component": "RespawningTank"},
         "m_DefaultSinglePlayerModal": {"template": "ui/MissionResult"}}]},
        {"name": "HUD", "template": "ui/HUD"},
        {"name": "MatchOverlay", "template": "ui/MatchOverlay"}]


def objective(kind, primary=False, reward=100, **fields):
    c = {"type": kind, "m_IsPrimaryObjective": primary, "m_GearReward": reward}
    c.update(fields)
    return c


# ---- the eight missions ----
LEVELS = [
    dict(scene="DuneRun", id="sp_dune_run", name="Dune Run", theme=DESERT, medals=0,
         description="Cross the dunes to the stop location. Canteens lie along the way.",
         spawn=((0, -17), 0), blocks=[(-12, -10, 3, 3, 2.2), (12, 8, 3, 4, 2.2), (6.5, -8, 3, 3, 1.6),
                                      (-9, 12, 4, 2, 1.6), (14, -14, 2, 2, 2.6)],
         zones=[("StopZone", 0, 15)], canteens=[(-8, -6), (8, 0), (-4, 8)], npcs=[], routes=[],
         objectives=[objective("_gotoAZone", True, 150), objective("_Collector", m_collectedNumber=3),
                     objective("_failTimeGame", m_Timer=60)]),
    dict(scene="ConvoyAmbush", id="sp_convoy_ambush", name="Convoy Ambush", theme=DESERT, medals=1,
         description="A gold convoy leader and two escorts cross the desert. Stop the leader before it arrives.",
         spawn=((14, -16), -45), blocks=[(-4, -4, 4, 4, 2.2), (6, 6, 3, 3, 2.2), (10, -6, 2, 5, 1.6),
                                         (-8, 12, 2, 3, 1.6)],
         zones=[("Destination", 16, 16)], canteens=[],
         routes=[("Road", [(-16, -12), (-16, 6), (0, 12), (16, 16)], False)],
         npcs=[npc("Leader", "TargetNpc", -16, -15, 0, True, "target", 2.2, 60),
               npc("EscortA", "TargetNpc", -16, -19, 0, False, "enemy", 2.2),
               npc("EscortB", "TargetNpc", -13, -18, 0, False, "enemy", 2.2)],
         objectives=[objective("_destroyTheGuardians", True, 150),
                     objective("_defeatedNPCTotal", m_destroyedEnemiesNumber=3, m_IsSecondaryEnemy=True),
                     objective("_avoidDamageCost", m_HealthRatio=0.5)]),
    dict(scene="OasisEscort", id="sp_oasis_escort", name="Oasis Escort", theme=DESERT, medals=2,
         description="Bring the blue supply tank safely to the oasis. Clear the red tanks on the way.",
         spawn=((0, -17), 0), blocks=[(-2, -10, 3, 2, 2.2), (14, -12, 3, 3, 2.2), (-14, 6, 2, 6, 1.6),
                                      (2, 15, 4, 2, 1.6)],
         zones=[("Oasis", 17, 17)], canteens=[],
         routes=[("Track", [(-17, -5), (-5, 5), (8, 5), (17, 17)], False)],
         npcs=[npc("Supply", "TargetNpc", -17, -17, 0, True, "friend", 2.0, 80),
               npc("Raider1", "Npc", 6, -4, 180), npc("Raider2", "Npc", -10, 14, 90),
               npc("Raider3", "Npc", 12, -2, -90), npc("Raider4", "Npc", -6, -16, 45)],
         objectives=[objective("_teamProtector", True, 150), objective("_destroyEnemies", m_destroyedEnemiesNumber=4),
                     objective("_failTimeGame", m_Timer=75)]),
    dict(scene="Sandstorm", id="sp_sandstorm", name="Sandstorm", theme=DESERT, medals=4,
         description="Hold out in the open sand while the patrols circle you.",
         spawn=((0, 0), 0), blocks=[(-18, -18, 3, 3, 2.2), (18, 18, 3, 3, 2.2), (18, -18, 2, 2, 1.6),
                                    (-18, 18, 2, 2, 1.6)],
         zones=[], canteens=[],
         routes=[("Patrol", [(-12, -12), (12, -12), (12, 12), (-12, 12)], True)],
         npcs=[npc("Patrol%d" % (i + 1), "Npc", x, z, h, speed=2.5)
               for i, (x, z, h) in enumerate([(-12, -15, 90), (15, -12, 0), (12, 15, -90), (-15, 12, 180),
                                              (0, -15, 90)])],
         objectives=[objective("_successTimeGame", True, 150, m_Timer=60),
                     objective("_avoidDamageCost", m_HealthRatio=0.75),
                     objective("_destroyEnemies", m_destroyedEnemiesNumber=5)]),
    dict(scene="FrozenConvoy", id="sp_frozen_convoy", name="Frozen Convoy", theme=SNOW, medals=6,
         description="Three supply tanks cross the glacier. Destroy them all before the leader arrives.",
         spawn=((-15, -15), 45), blocks=[(4, -6, 3, 3, 2.2), (-6, 14, 3, 2, 2.2), (8, 14, 2, 4, 1.6),
                                         (-2, -16, 4, 2, 1.6)],
         zones=[("Depot", -16, 16)], canteens=[(0, 0), (-14, -2)],
         routes=[("Ice", [(15, -14), (15, 4), (-4, 4), (-16, 16)], False)],
         npcs=[npc("Leader", "TargetNpc", 15, -17, 0, True, "target", 2.0, 60),
               npc("SupplyA", "TargetNpc", 12, -18.5, 0, False, "enemy", 2.0),
               npc("SupplyB", "TargetNpc", 18, -18.5, 0, False, "enemy", 2.0)],
         objectives=[objective("_destroyEnemiesGroup", True, 150, m_destroyedEnemiesNumber=3),
                     objective("_failTimeGame", m_Timer=90), objective("_Collector", m_collectedNumber=2)]),
    dict(scene="GlacierGuard", id="sp_glacier_guard", name="Glacier Guard", theme=SNOW, medals=8,
         description="A gold raider circles the camp. Destroy it, and do not hit your own blue tanks.",
         spawn=((0, -16), 0), blocks=[(-16, -4, 3, 3, 2.2), (16, -4, 3, 3, 2.2), (0, 5, 4, 1, 1.2)],
         zones=[("Lookout", 16, -16)], canteens=[],
         routes=[("Ring", [(-14, 10), (14, 10), (14, 18), (-14, 18)], True)],
         npcs=[npc("Raider", "TargetNpc", -14, 14, 0, True, "target", 2.5, 70),
               npc("FriendA", "TargetNpc", -4, 0, 0, False, "friend"),
               npc("FriendB", "TargetNpc", 4, 0, 0, False, "friend")],
         objectives=[objective("_protectTeamUntilTargetDies", True, 150), objective("_avoidDamageCost"),
                     objective("_gotoAZone")]),
    dict(scene="IceRoad", id="sp_ice_road", name="Ice Road", theme=SNOW, medals=11,
         description="The VIP tank drives round the ice fort. Eliminate it; its guards stand watch.",
         spawn=((0, -17), 0), blocks=[(0, 0, 6, 6, 2.2), (-18, -17, 2, 2, 1.6), (18, 17, 2, 2, 1.6)],
         zones=[], canteens=[],
         routes=[("Fort", [(-10, -10), (10, -10), (10, 10), (-10, 10)], True)],
         npcs=[npc("VIP", "TargetNpc", -10, 0, 180, True, "target", 3.0, 80),
               npc("Guard1", "Npc", -17, 0, 90), npc("Guard2", "Npc", 17, 0, -90), npc("Guard3", "Npc", 0, 17, 180)],
         objectives=[objective("_targetElimination", True, 150), objective("_destroyEnemies", m_destroyedEnemiesNumber=3),
                     objective("_failTimeGame", m_Timer=45)]),
    dict(scene="LastStand", id="sp_last_stand", name="Last Stand", theme=SNOW, medals=14,
         description="Survive the longest night on the ice while two patrols sweep the field.",
         spawn=((0, 0), 0), blocks=[(-18, 0, 2, 4, 2.2), (18, 0, 2, 4, 2.2), (0, 18, 4, 2, 1.6), (0, -18, 4, 2, 1.6)],
         zones=[], canteens=[(-6, 6), (6, -6), (-15, -15), (15, 15)],
         routes=[("North", [(-14, 6), (14, 6), (14, 14), (-14, 14)], True),
                 ("South", [(14, -6), (-14, -6), (-14, -14), (14, -14)], True)],
         npcs=[npc("Hunter%d" % (i + 1), "Npc", x, z, h, speed=2.8)
               for i, (x, z, h) in enumerate([(-8, 6, 90), (8, 14, -90), (0, 10, 90),
                                              (8, -6, -90), (-8, -14, 90), (0, -10, -90)])],
         objectives=[objective("_successTimeGame", True, 150, m_Timer=90),
                     objective("_destroyEnemies", m_destroyedEnemiesNumber=6),
                     objective("_Collector", m_collectedNumber=4)]),
]


def level_scene(level):
    objs = arena(level["theme"]) + [obstacles(level["theme"], level["blocks"]),
                                     spawn(*level["spawn"])]
    objs += [zone(n, x, z) for n, x, z in level["zones"]]
    objs += [canteen("Canteen%d" % (i + 1), x, z) for i, (x, z) in enumerate(level["canteens"])]
    for prefix, points, loop in level["routes"]:
        objs += route(prefix, points, loop)
    objs += level["npcs"]
    return {"objects": objs + game_manager()}


def rules_template(level):
    refs = []
    files = {}
    for i, o in enumerate(level["objectives"]):
        path = "singleplayer/objectives/%s%d" % (level["scene"], i)
        files["templates/%s.json" % path] = {"name": "%sObjective%d" % (level["scene"], i), "components": [o]}
        refs.append({"template": path, "component": o["type"]})
    files["templates/singleplayer/levels/%s.json" % level["scene"]] = {
        "name": level["scene"] + "Rules",
        "components": [{"type": "SinglePlayerRulesProcessor", "m_ReturnPage": 1, "m_Objectives": refs}]}
    return files


def level_record(level):
    return {"m_Name": level["name"], "m_Id": level["id"], "m_SceneName": level["scene"],
            "m_EffectsGroup": level["theme"], "m_Description": level["description"],
            "m_MedalCountRequired": level["medals"], "m_LevelMusic": {"asset": "sounds/MusicLevel"},
            "m_Image": "images/PreviewGlacier" if level["theme"] == 1 else "images/PreviewDunes",
            "m_RulesProcessor": {"template": "singleplayer/levels/" + level["scene"],
                                 "component": "SinglePlayerRulesProcessor"}}


# ---- the shooting range ----
def range_files():
    files = {}
    crate = {"name": "Crate", "layer": "DestructibleHazards",
             "components": [{"type": "Rigidbody", "m_UseGravity": False, "m_Mass": 1, "m_Drag": 1, "m_AngularDrag": 2},
                            {"type": "BoxCollider", "m_Size": [1.2, 1.2, 1.2]},
                            {"type": "Crate", "m_MaximumHealth": 30, "m_SmoothMovementTime": 0.15,
                             "m_TorqueStrength": 0.6,
                             "m_ExplosionDefinition": {"asset": "explosions/CrateExplosion"},
                             "m_Meshes": ["Box", "Sticker"],
                             "m_PaintRenderer": {"path": "Box", "component": "MeshRenderer"},
                             "m_StickerRenderer": {"path": "Sticker", "component": "MeshRenderer"}}],
             "children": [mesh("Box", "Box", "singleplayer/CrateWood", size=[1.2, 1.2, 1.2]),
                          mesh("Sticker", "Box", "singleplayer/CrateSticker", (0, 0, -0.61), size=[0.8, 0.8, 0.02]),
                          mesh("BandTop", "Box", "arena/Trunk", (0, 0.45, 0), size=[1.24, 0.12, 1.24]),
                          mesh("BandBottom", "Box", "arena/Trunk", (0, -0.45, 0), size=[1.24, 0.12, 1.24])]}
    files["templates/singleplayer/Crate.json"] = crate
    files["templates/singleplayer/ShootingRange.json"] = {
        "name": "ShootingRangeRules", "components": [{"type": "ShootingRangeRulesProcessor", "m_ReturnPage": 3}]}
    import math
    points = []
    for i in range(6):
        a = 2 * math.pi * i / 6
        points.append({"name": "P%d" % (i + 1),
                       "position": [round(9 * math.cos(a), 3), 1.4 + (0.4 if i % 2 else 0), round(9 * math.sin(a), 3)]})
    scene = arena(DESERT, 16) + [obstacles(DESERT, [(-13, -13, 2, 2, 1.6), (13, 13, 2, 2, 1.6)]),
                                 spawn((0, 0), 0)]
    scene.append({"name": "CratePath", "children": points})
    scene.append({"name": "Crates", "components": [
        {"type": "CrateManager", "m_CrateTemplate": {"template": "singleplayer/Crate", "component": "Crate"},
         "m_CratePath": ["CratePath/" + p["name"] for p in points], "m_NumCrates": 6, "m_CrateSpeed": 2.5}]})
    files["scenes/ShootingRange.json"] = {"objects": scene + game_manager()}
    files["assets/match/ShootingRangeLevel.json"] = {"type": "SinglePlayerMapList", "m_Details": [{
        "m_Name": "Shooting Range", "m_Id": "sp_shooting_range", "m_SceneName": "ShootingRange",
        "m_EffectsGroup": DESERT, "m_Description": "Break a crate to win the decoration inside.",
        "m_LevelMusic": {"asset": "sounds/MusicLevel"},
        "m_RulesProcessor": {"template": "singleplayer/ShootingRange", "component": "ShootingRangeRulesProcessor"}}]}
    return files


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    files = {}
    for level in LEVELS:
        files["scenes/%s.json" % level["scene"]] = level_scene(level)
        files.update(rules_template(level))
    files["assets/match/SinglePlayerMapList.json"] = {"type": "SinglePlayerMapList",
                                                      "m_Details": [level_record(l) for l in LEVELS]}
    files.update(range_files())
    for i, (path, doc) in enumerate(sorted(files.items())):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print("[%d/%d] %s" % (i + 1, len(files), path))


if __name__ == "__main__":
    if "--help" in sys.argv or "-h" in sys.argv:
        print(__doc__)
        sys.exit(0)
    main()
