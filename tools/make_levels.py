#!/usr/bin/python3
"""Writes the game's placeholder levels in the engine's document format.

The levels are plain data (cameras, sprites, texts); the engine reads them like any
level file. Run: /usr/bin/python3 tools/make_levels.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")


def vector3(name, x, y, z):
    return (f'<{name} type="Vector3">\n<X type="float">{x:f}</X>\n<Y type="float">{y:f}</Y>\n'
            f'<Z type="float">{z:f}</Z>\n</{name}>\n')


def vector2(name, x, y):
    return f'<{name} type="Vector2">\n<X type="float">{x:f}</X>\n<Y type="float">{y:f}</Y>\n</{name}>\n'


def color(name, rgba):
    return f'<{name} type="Color">\n<Value type="unsigned int">{rgba}</Value>\n</{name}>\n'


def transform(x=0.0, y=0.0, z=0.0, scale=1.0):
    return ('<Item type="Transform">\n<IsEnabled type="bool">1</IsEnabled>\n'
            + vector3("LocalPosition", x, y, z) + vector3("WorldPosition", x, y, z)
            + vector3("LocalRotation", 0, 0, 0) + vector3("WorldRotation", 0, 0, 0)
            + vector3("LocalScale", scale, scale, 1) + vector3("WorldScale", scale, scale, 1) + '</Item>\n')


def camera(background, view_size=5.0):
    return ('<Item type="Camera">\n<IsEnabled type="bool">1</IsEnabled>\n' + color("BackgroundColor", background)
            + f'<Is3D type="bool">0</Is3D>\n<ViewSize type="float">{view_size:f}</ViewSize>\n'
            + '<Near type="float">-1.000000</Near>\n<Far type="float">1000.000000</Far>\n'
            + vector2("Offset", 0, 0) + vector2("Size", 1, 1) + '</Item>\n')


def sprite(path, tint=0xFFFFFFFF):
    return ('<Item type="SpriteRenderer">\n<IsEnabled type="bool">1</IsEnabled>\n<Visibility type="bool">1</Visibility>\n'
            f'<SpritePath type="std::string">{path}</SpritePath>\n' + color("Color", tint)
            + '<IsFlip>\n<Item type="bool">0</Item>\n<Item type="bool">0</Item>\n</IsFlip>\n'
            + '<Animation type="Animation">\n<PlayOnAwake type="bool">0</PlayOnAwake>\n'
            + '<AnimationStatesList> </AnimationStatesList>\n</Animation>\n</Item>\n')


def text(content, size, tint=0xFFFFFFFF, font="LumoraLib/VTC Letterer Pro Regular.ttf"):
    return ('<Item type="Text">\n<IsEnabled type="bool">1</IsEnabled>\n'
            f'<Text type="std::string">{content}</Text>\n<Font Path type="std::string">{font}</Font Path>\n'
            f'<Size type="int">{size}</Size>\n<Visibility type="bool">1</Visibility>\n' + color("Color", tint)
            + '<H. Alignment type="Enum">\n<Value type="unsigned int">1</Value>\n</H. Alignment>\n'
            + '<v. Alignment type="Enum">\n<Value type="unsigned int">1</Value>\n</v. Alignment>\n</Item>\n')


def game_object(name, components, children=()):
    inner = "".join(children)
    return (f'<Item type="GameObject">\n<Name type="std::string">{name}</Name>\n<Tag type="std::string"></Tag>\n'
            '<IsActive type="bool">1</IsActive>\n'
            + ('<Childrens> </Childrens>\n' if not inner else '<Childrens>\n' + inner + '</Childrens>\n')
            + '<Components>\n' + "".join(components) + '</Components>\n</Item>\n')


def level(name, objects):
    return ('<Serialiser type="Level">\n<Root type="GameObject">\n'
            f'<Name type="std::string">{name}</Name>\n<Tag type="std::string"></Tag>\n<IsActive type="bool">1</IsActive>\n'
            '<Childrens>\n' + "".join(objects) + '</Childrens>\n<Components>\n' + transform()
            + '</Components>\n</Root>\n</Serialiser>')


def main_menu():
    # The title screen the splash hands over to, until the game's own menu exists.
    return level("Main Menu", [
        game_object("Main Camera", [transform(0, 0, -10), camera(0x1E1A2BFF)]),
        game_object("Title", [transform(0, 1.0, 0, 0.6), sprite("LumoraLib/Talvenne.png")]),
        game_object("Caption", [transform(0, -3.0, 0), text("The first book is still being illustrated.", 40,
                                                             0xE8DCC0FF)]),
    ])


if __name__ == "__main__":
    folder = os.path.join(DATA, "Assets", "Levels")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Main Menu.lumora"), "w", newline="\n") as out:
        out.write(main_menu())
