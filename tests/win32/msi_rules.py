"""The rules Windows Installer's validation (its ICE checks) holds a package
like ours to, for what the package has: a per-machine program folder, a
shortcut in the Start menu, its width's components, upgrades of its own and of
the other width, a versioned file. Microsoft's validation suite does not run
here, so these read the package's tables as it would; each message starts
with the name of the check whose rule it follows.

    problems(tables) -> [message]

tables maps a table's name to its rows, each a dict of column -> text."""

# Folders in a user's profile.
PROFILE = {"AppDataFolder", "DesktopFolder", "FavoritesFolder", "LocalAppDataFolder", "MyPicturesFolder",
           "NetHoodFolder", "PersonalFolder", "PrintHoodFolder", "ProgramMenuFolder", "RecentFolder",
           "SendToFolder", "StartMenuFolder", "StartupFolder", "TemplateFolder", "AdminToolsFolder"}
# Those of them that stay the user's own in a per-machine installation.
USER_ONLY = {"AppDataFolder", "FavoritesFolder", "NetHoodFolder", "PersonalFolder", "PrintHoodFolder",
             "RecentFolder", "SendToFolder", "MyPicturesFolder", "LocalAppDataFolder"}
PROGRAM_FILES_64 = {"ProgramFiles64Folder", "CommonFiles64Folder", "System64Folder"}

REGISTRY_KEY_PATH = 4
WIN64 = 256
HKCU = {"1", "-1"}  # -1 is HKCU in a per-user installation, HKLM in a per-machine one; the rules allow both
ONLY_DETECT = 2
VERSION_MAX_INCLUSIVE = 512


def version(text):
    return tuple(int(part) for part in text.split("."))


def problems(tables):
    rows = lambda name: tables.get(name, [])
    parents = {row["Directory"]: row["Directory_Parent"] for row in rows("Directory")}

    def ancestors(directory):
        seen = []
        while directory and directory not in seen:
            seen.append(directory)
            directory = parents.get(directory)
        return seen

    def in_profile(directory):
        return bool(PROFILE & set(ancestors(directory)))

    components = {row["Component"]: row for row in rows("Component")}
    registry = {row["Registry"]: row for row in rows("Registry")}
    files = {row["File"]: row for row in rows("File")}
    features = {row["Feature"] for row in rows("Feature")}
    properties = {row["Property"]: row["Value"] for row in rows("Property")}
    per_machine = properties.get("ALLUSERS") == "1"
    found = []

    def hkcu_key_path(component):
        row = components[component]
        if not int(row["Attributes"]) & REGISTRY_KEY_PATH:
            return "not a file"
        key = registry.get(row["KeyPath"])
        if key is None:
            return "an entry of the Registry table"
        if key["Component_"] != component:
            return f"a registry value of its own, not {key['Component_']}'s"
        if key["Root"] not in HKCU:
            return "a registry value under HKCU"
        return None

    # (component) -> what it holds in a profile and outside one
    per_user, per_machine_data = {}, {}
    for row in rows("File"):
        directory = components[row["Component_"]]["Directory_"]
        (per_user if in_profile(directory) else per_machine_data).setdefault(row["Component_"], []).append(
            f"file {row['File']}")
    for row in rows("Shortcut"):
        (per_user if in_profile(row["Directory_"]) else per_machine_data).setdefault(row["Component_"], []).append(
            f"shortcut {row['Shortcut']}")
    for row in rows("Registry"):
        (per_user if row["Root"] in HKCU else per_machine_data).setdefault(row["Component_"], []).append(
            f"registry value {row['Registry']}")

    for name, row in components.items():
        if in_profile(row["Directory_"]):
            wrong = hkcu_key_path(name)
            if wrong:
                found.append(f"ICE38: component {name} installs to the user's profile; its key path must be {wrong}")
        if name in per_user and name in per_machine_data:
            found.append(f"ICE57: component {name} holds per-user data ({', '.join(per_user[name])}) and "
                         f"per-machine data ({', '.join(per_machine_data[name])})")
        if per_machine and int(row["Attributes"]) & WIN64 == 0 and PROGRAM_FILES_64 & set(ancestors(row["Directory_"])):
            found.append(f"ICE80: 32-bit component {name} installs into a 64-bit folder")

    for row in rows("Shortcut"):
        if row["Target"] not in features:
            wrong = hkcu_key_path(row["Component_"])
            if wrong:
                found.append(f"ICE43: component {row['Component_']} has a shortcut that is not advertised "
                             f"({row['Shortcut']}); its key path must be {wrong}")
        if per_machine and USER_ONLY & set(ancestors(row["Directory_"])):
            found.append(f"ICE91: shortcut {row['Shortcut']} goes into a folder of one user only, "
                         f"though the package installs per machine")
        directory = row["Directory_"]
        if directory.isupper() and in_profile(directory):
            found.append(f"ICE90: shortcut {row['Shortcut']} is in a public property's folder in the profile")
        for column in ("Target", "Arguments", "WkDir"):
            text = row.get(column) or ""
            for marker in ("[#", "[!"):
                start = text.find(marker)
                while start >= 0:
                    file = text[start + 2:text.index("]", start)]
                    owner = files.get(file, {}).get("Component_")
                    if owner and owner != row["Component_"]:
                        found.append(f"ICE69: shortcut {row['Shortcut']}'s {column} names file {file} of "
                                     f"component {owner}, not of its own {row['Component_']}")
                    start = text.find(marker, start + 2)

    for row in rows("File"):
        if per_machine and USER_ONLY & set(ancestors(components[row["Component_"]]["Directory_"])):
            found.append(f"ICE91: file {row['File']} goes into a folder of one user only")
        if row["Version"] and not row["Language"]:
            found.append(f"ICE60: versioned file {row['File']} has no language")
    hashed = {row["File_"] for row in rows("MsiFileHash")}
    for name in sorted(hashed):
        if files.get(name, {}).get("Version"):
            found.append(f"MsiFileHash: versioned file {name} has a hash, which is for unversioned files only")

    # A folder the package makes in a profile must be taken away again.
    made = {row["Directory_"] for row in components.values()} | {row["Directory_"] for row in rows("Shortcut")}
    removed = {row["DirProperty"] for row in rows("RemoveFile") if not row.get("FileName")}
    for directory in sorted(made):
        for folder in ancestors(directory):
            if folder in PROFILE:
                break
            if in_profile(folder) and folder not in removed:
                found.append(f"ICE64: folder {folder} in the profile is not in the RemoveFile table")

    secure = set(properties.get("SecureCustomProperties", "").split(";"))
    for row in rows("Upgrade"):
        own = row["UpgradeCode"] == properties.get("UpgradeCode")
        if own and not int(row["Attributes"]) & ONLY_DETECT and row["VersionMax"] and (
                version(row["VersionMax"]) > version(properties["ProductVersion"]) or (
                    version(row["VersionMax"]) == version(properties["ProductVersion"])
                    and int(row["Attributes"]) & VERSION_MAX_INCLUSIVE)):
            found.append(f"ICE61 (a warning): upgrade {row['ActionProperty']} removes this very version too")
        action = row["ActionProperty"]
        if action != action.upper():
            found.append(f"ICE61: upgrade property {action} is not a public property")
        if action not in secure:
            found.append(f"ICE61: upgrade property {action} is not in SecureCustomProperties")
        if not row["VersionMin"] and not row["VersionMax"]:
            found.append(f"ICE61: upgrade row of {action} has neither a minimum nor a maximum version")
    return found
