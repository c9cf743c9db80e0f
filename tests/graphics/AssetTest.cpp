/*
 * Tests asset loading in a graphics engine that has no OpenGL context: how paths split into names,
 * the geometry of the built-in meshes, and what the engine creates on start. Also covered: the
 * sprite cache and the ".data" description beside each image, fallbacks for missing or bad files,
 * shader kinds that refuse to awake, and how materials load, copy and serialise shaders. Each
 * HeadlessAssetTest writes its files into the working folder, calls Graphics().LoadSprite or
 * LoadShader, then checks the returned object and the cache. Log messages are counted from a
 * record mark taken before the call, so only messages from that call are counted.
 */
#include "graphics/GraphicsFixture.h"

#include "graphics/Asset.h"
#include "graphics/Font.h"
#include "graphics/GraphicEngine.h"
#include "graphics/Mesh.h"
#include "reflection/Document.h"
#include "support/TestSupport.h"

#include <memory>

using namespace GraphicsTesting;

namespace {

// A 4 x 4 opaque image of one colour.
void WriteSquare(const std::filesystem::path& path, int width = 4, int height = 4)
{
    Image image(width, height, 4);
    image.Fill(0, 0, width, height, {10, 20, 30, 255});
    // A fatal assertion inside this void helper returns only from the helper; the calling test
    // goes on and may then load a file that was never written.
    ASSERT_TRUE(WritePNG(path, image));
}

// Gives the headless tests their own suite name over the shared GraphicsTest fixture.
class HeadlessAssetTest : public GraphicsTest {};

} // namespace

TEST(AssetNames, TakeTheLastSlashAndDot)
{
    struct Case {
        const char* path;
        const char* withExt;
        const char* extension;
        const char* nameOnly;
    };
    // The extension is the text after the last dot anywhere in the path, so "Assets/v1.2/Hero"
    // gives "2/Hero", and a path with no dot returns itself whole. The name only cuts at a dot
    // after the last slash, so "Hero" keeps its full text. A trailing slash leaves an empty file
    // name.
    const Case cases[] = {
        {"Assets/Sprites/Hero.png", "Hero.png", "png", "Hero"},
        {"plain", "plain", "plain", "plain"},
        {"Assets/Sprites/Hero.sheet.png", "Hero.sheet.png", "png", "Hero.sheet"},
        {"Assets/v1.2/Hero", "Hero", "2/Hero", "Hero"},
        {"Assets/Sounds/", "", "Assets/Sounds/", ""},
    };
    for (const Case& c : cases) {
        Asset asset(c.path);
        EXPECT_EQ(asset.GetFilePath(), c.path);
        EXPECT_EQ(asset.GetFileNameWithExt(), c.withExt) << c.path;
        EXPECT_EQ(asset.GetFileExtension(), c.extension) << c.path;
        EXPECT_EQ(asset.GetFileNameOnly(), c.nameOnly) << c.path;
    }
}

TEST(BuiltInMeshes, QuadSpriteAndCube)
{
    QuadMesh quad;
    EXPECT_EQ(quad.VertexCount(), 6u);
    EXPECT_EQ(quad.drawMode, 0x0004u); // triangles
    // Two triangles, top-left, bottom-left, bottom-right and then top-left, bottom-right,
    // top-right, over a unit square centred on the origin.
    const std::vector<float> corners = {-0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0,
                                        -0.5f, 0.5f, 0, 0.5f,  -0.5f, 0, 0.5f, 0.5f,  0};
    EXPECT_EQ(quad.vertices, corners);
    // V grows downward: the top-left corner (-0.5, 0.5) takes UV (0, 0) and the bottom-left takes
    // (0, 1).
    EXPECT_EQ(quad.uvs, (std::vector<float>{0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0}));
    EXPECT_FLOAT_EQ(quad.directions[6], -0.70710677f);
    EXPECT_FLOAT_EQ(quad.directions[10], 0.70710677f);

    SpriteMesh sprite;
    EXPECT_EQ(sprite.VertexCount(), 4u);
    EXPECT_EQ(sprite.drawMode, 0x0006u); // triangle fan: the four corners in order

    CubeMesh cube;
    // 6 faces times 2 triangles times 3 vertices gives 36, and two UV floats per vertex give 72.
    ASSERT_EQ(cube.VertexCount(), 36u);
    EXPECT_EQ(cube.uvs.size(), 72u);
    for (std::size_t t = 0; t < 12; ++t) {
        const float* a = &cube.vertices[t * 9];
        // Every coordinate of every vertex is ±0.5, so each vertex is a corner of the unit cube
        // around the origin.
        for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(std::fabs(a[k]), 0.5f);
        // Counter-clockwise seen from outside: the winding normal points away from the centre.
        const float e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
        const float e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
        // n is the cross product e1 × e2; its dot product with the triangle's centre is positive
        // only when the winding faces outward.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const float centre[3] = {(a[0] + a[3] + a[6]) / 3, (a[1] + a[4] + a[7]) / 3, (a[2] + a[5] + a[8]) / 3};
        EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0f) << "triangle " << t;
    }
}

TEST_F(HeadlessAssetTest, EngineWithoutContextMakesNoOpenGLObjects)
{
    GraphicEngine& graphics = Graphics();
    EXPECT_FALSE(graphics.HasContext());
    ASSERT_EQ(graphics.meshes.size(), 3u);
    // The vertex counts fix the order of the built-in meshes: quad (6), cube (36), sprite (4).
    EXPECT_EQ(graphics.meshes[0].VertexCount(), 6u);
    EXPECT_EQ(graphics.meshes[1].VertexCount(), 36u);
    EXPECT_EQ(graphics.meshes[2].VertexCount(), 4u);
    // A first buffer name of 0 shows that no OpenGL buffer was made.
    for (const Mesh& mesh : graphics.meshes) EXPECT_EQ(mesh.buffers[0], 0u);
    ASSERT_EQ(graphics.textures.size(), 1u);
    EXPECT_EQ(graphics.textures[0]->GetTextureID(), 0u);
    // The 4 x 4 default image at 100 pixels per unit, size from its header.
    EXPECT_FLOAT_EQ(graphics.textures[0]->GetSize().x, 0.04f);
    ASSERT_EQ(graphics.shaders.size(), 3u);
    for (Shader* shader : graphics.shaders) EXPECT_EQ(shader->GetShaderID(), 0u);
    // The default font has its glyph records but no glyph textures and no atlas.
    ASSERT_NE(graphics.defaultFont, nullptr);
    EXPECT_EQ(graphics.defaultFont->characters.size(), 128u);
    for (const auto& glyph : graphics.defaultFont->characters) EXPECT_EQ(glyph.second.textureID, 0u);
    EXPECT_EQ(graphics.defaultFont->GetAtlasTexture(), 0u);
    EXPECT_EQ(CountLogged(engineLogMark, "Texture File not found"), 0u);
}

TEST_F(HeadlessAssetTest, EngineWithoutDefaultImageUsesABuiltInWhiteQuietly)
{
    // The engine is destroyed and LumoraLib emptied so that the new engine starts without a
    // default image on disk.
    delete SystemEngine::system;
    std::filesystem::remove_all("LumoraLib");
    std::filesystem::create_directories("LumoraLib");
    // The mark is taken before construction, so messages logged while the engine starts are
    // counted.
    const std::size_t mark = Debug::GetRecordCount();
    SystemEngine::system = new SystemEngine();
    ASSERT_EQ(Graphics().textures.size(), 1u);
    EXPECT_EQ(Graphics().textures[0]->GetFilePath(), "LumoraLib/DefaultWhite.png");
    EXPECT_TRUE(Graphics().textureCache.empty());
    EXPECT_EQ(CountLogged(mark, "Texture File not found"), 0u);
    // An empty path returns slot 0, here the built-in white.
    EXPECT_EQ(Graphics().LoadSprite(""), Graphics().textures[0]);
}

TEST_F(HeadlessAssetTest, SpriteIsLoadedOnceAndKeyedByThePathHash)
{
    WriteSquare("Assets/A.png");
    Sprite* first = Graphics().LoadSprite("Assets/A.png");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, Graphics().textures[0]);
    EXPECT_EQ(Graphics().LoadSprite("Assets/A.png"), first);
    // The cache key is the hash of the path text as given.
    EXPECT_EQ(Graphics().textureCache.at(SystemEngine::Hash("Assets/A.png")), first);
    EXPECT_EQ(first->GetFilePath(), "Assets/A.png");
    // 4 pixels at the default 100 pixels per unit give 0.04 units.
    EXPECT_FLOAT_EQ(first->GetSize().x, 0.04f);
    // A backslash path opens the same file (a separate cache entry: the key is the text).
    Sprite* windowsStyle = Graphics().LoadSprite("Assets\\A.png");
    EXPECT_NE(windowsStyle, Graphics().textures[0]);
    EXPECT_FLOAT_EQ(windowsStyle->GetSize().y, 0.04f);
}

TEST_F(HeadlessAssetTest, EmptyPathGivesTheDefaultWithoutTouchingFiles)
{
    // Counting the folder's entries shows that no description file is written; with an empty path
    // that file would be named ".data".
    const auto before = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    EXPECT_EQ(Graphics().LoadSprite(""), Graphics().textures[0]);
    const auto after = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator());
    EXPECT_EQ(before, after);
    EXPECT_FALSE(std::filesystem::exists(".data"));
    EXPECT_EQ(CountLogged(logMark, "Texture File not found"), 0u);
}

// Failed loads are not cached, so each call tries the file again and logs again: two calls, two
// messages, and the cache does not grow.
TEST_F(HeadlessAssetTest, MissingImageIsLoggedEachTimeAndNotCached)
{
    const std::size_t cached = Graphics().textureCache.size();
    EXPECT_EQ(Graphics().LoadSprite("Assets/Missing.png"), Graphics().textures[0]);
    EXPECT_EQ(Graphics().LoadSprite("Assets/Missing.png"), Graphics().textures[0]);
    EXPECT_EQ(CountLogged(logMark, "Texture File not found: Assets/Missing.png"), 2u);
    EXPECT_EQ(Graphics().textureCache.size(), cached);
    EXPECT_FALSE(std::filesystem::exists("Assets/Missing.png.data"));
}

TEST_F(HeadlessAssetTest, MissingDescriptionIsWrittenWithDefaults)
{
    WriteSquare("Assets/B.png");
    Sprite* sprite = Graphics().LoadSprite("Assets/B.png");
    EXPECT_EQ(sprite->GetRows(), 1u);
    EXPECT_EQ(sprite->GetColumns(), 1u);
    EXPECT_EQ(sprite->GetPixelPerUnit(), 100);
    // With no description beside the image, one is written with 1 row, 1 column and 100 pixels per
    // unit, and those values are used.
    EXPECT_EQ(TestSupport::ReadFile("Assets/B.png.data"),
              "<Serialiser type=\"Sprite\">\n<Row type=\"unsigned int\">1</Row>\n"
              "<Column type=\"unsigned int\">1</Column>\n<PixelPerUnit type=\"int\">100</PixelPerUnit>\n"
              "</Serialiser>");
}

TEST_F(HeadlessAssetTest, DescriptionCutsTheImageIntoFrames)
{
    struct Case {
        int width, height;
        unsigned rows, columns;
        int pixelPerUnit;
        float sizeX, sizeY, uvX, uvY;
    };
    // Size is one frame's pixels over pixels per unit, and UV is one frame's share of the image.
    // Case 1: 512 / 4 columns = 128 px / 128 = 1.0 wide, and UV 1/4 by 1/2. Case 2: 64 / 3 rows ≈
    // 21.33 px / 100 ≈ 0.2133 high, with UV y 1/3.
    const Case cases[] = {
        {512, 256, 2, 4, 128, 1.0f, 1.0f, 0.25f, 0.5f},
        {16, 64, 3, 1, 100, 0.16f, 0.21333333f, 1.0f, 1.0f / 3.0f},
        {64, 32, 2, 4, 100, 0.16f, 0.16f, 0.25f, 0.5f},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs its own path: the cache is keyed by path, so a reused path would return
        // the first case's sprite.
        const std::string path = "Assets/Sheet" + std::to_string(n++) + ".png";
        WriteSquare(path, c.width, c.height);
        WriteText(path + ".data", SpriteDescription(c.rows, c.columns, c.pixelPerUnit));
        Sprite* sprite = Graphics().LoadSprite(path);
        EXPECT_EQ(sprite->GetRows(), c.rows) << path;
        EXPECT_EQ(sprite->GetColumns(), c.columns) << path;
        EXPECT_NEAR(sprite->GetSize().x, c.sizeX, 1e-5f) << path;
        EXPECT_NEAR(sprite->GetSize().y, c.sizeY, 1e-5f) << path;
        EXPECT_FLOAT_EQ(sprite->GetUV().x, c.uvX) << path;
        EXPECT_FLOAT_EQ(sprite->GetUV().y, c.uvY) << path;
    }
}

TEST_F(HeadlessAssetTest, DescriptionOfAnotherOrUnknownClassFallsBackToTheDefaultSprite)
{
    struct Case {
        const char* name;
        std::string document;
        const char* reason; // what the one message says of the description
    };
    // The four cases: an unregistered type, a registered type that is not a Sprite, text that is
    // not a document, and an empty file.
    const Case cases[] = {
        {"unregistered", "<Serialiser type=\"NoSuchSprite\">\n<Row type=\"unsigned int\">4</Row>\n</Serialiser>",
         "names no Sprite class"},
        {"not a sprite", "<Serialiser type=\"Shader\">\n</Serialiser>", "names no Sprite class"},
        {"not a document", "Row = 4", "text before the root element"},
        {"empty", "", "the file is empty"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "Assets/Odd" + std::to_string(n++) + ".png";
        WriteSquare(path, 8, 8);
        WriteText(path + ".data", c.document);
        const std::size_t mark = Debug::GetRecordCount();
        Sprite* sprite = Graphics().LoadSprite(path);
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(sprite->GetTypeName(), "Sprite") << c.name;
        EXPECT_EQ(sprite->GetRows(), 1u) << c.name;
        EXPECT_EQ(sprite->GetColumns(), 1u) << c.name;
        // 8 pixels at the default 100 pixels per unit give 0.08.
        EXPECT_FLOAT_EQ(sprite->GetSize().x, 0.08f) << c.name;
        // One message says why the default is used.
        EXPECT_EQ(CountLogged(mark, "the default Sprite is used"), 1u) << c.name;
        EXPECT_EQ(CountLogged(mark, c.reason), 1u) << c.name;
        // The hand-written document is left alone.
        EXPECT_EQ(TestSupport::ReadFile(path + ".data"), c.document) << c.name;
    }
}

// A zero grid or zero pixels per unit is replaced by 1 row, 1 column and 100, with one message, so
// the size is 8 / 100 = 0.08.
TEST_F(HeadlessAssetTest, ZeroGridOrPixelsPerUnitAreReadAsUsableValues)
{
    WriteSquare("Assets/Zero.png", 8, 8);
    WriteText("Assets/Zero.png.data", SpriteDescription(0, 0, 0));
    Sprite* sprite = Graphics().LoadSprite("Assets/Zero.png");
    EXPECT_EQ(sprite->GetRows(), 1u);
    EXPECT_EQ(sprite->GetColumns(), 1u);
    EXPECT_EQ(sprite->GetPixelPerUnit(), 100);
    EXPECT_FLOAT_EQ(sprite->GetSize().x, 0.08f);
    EXPECT_EQ(CountLogged(logMark, "Row and Column must be at least 1"), 1u);
}

// Unlike a missing file, an unreadable one yields a new sprite that is cached, with texture ID 0
// and zero size, so the second load returns the same object.
TEST_F(HeadlessAssetTest, UnreadableImageWithoutContextIsCachedWithZeroSize)
{
    WriteText("Assets/Broken.png", "not an image at all");
    Sprite* sprite = Graphics().LoadSprite("Assets/Broken.png");
    EXPECT_NE(sprite, Graphics().textures[0]);
    EXPECT_EQ(sprite->GetTextureID(), 0u);
    EXPECT_FLOAT_EQ(sprite->GetSize().x, 0.0f);
    EXPECT_EQ(Graphics().LoadSprite("Assets/Broken.png"), sprite);
}

TEST_F(HeadlessAssetTest, ShadersWithoutContextArePlaceholdersSharedByKey)
{
    Shader* a = Graphics().LoadShader("No/Such.vs", "No/Such.fs");
    EXPECT_EQ(a->GetShaderID(), 0u);
    EXPECT_EQ(a->GetFilePath(), "No/Such.fs");
    EXPECT_EQ(Graphics().LoadShader("No/Such.vs", "No/Such.fs"), a);
    // The cache key hashes the vertex path followed by the fragment path, and the placeholder
    // takes the fragment path as its file path.
    EXPECT_EQ(Graphics().shaderCache.at(SystemEngine::Hash("No/Such.vsNo/Such.fs")), a);
}

TEST_F(HeadlessAssetTest, EveryShaderKindRefusesToAwake)
{
    for (const char* kind : {"Shader", "SpriteShader", "FontShader"}) {
        // Each shader kind is made through reflection by its registered name and reached as a
        // Shader through Upcast.
        Reflection::Type type = Reflection::Type::GetType(kind);
        void* object = type.GetValue()->New();
        Shader* shader = Reflection::Upcast<Shader>(*type.GetValue(), object);
        ASSERT_NE(shader, nullptr) << kind;
        EXPECT_EQ(shader->GetTypeName(), kind);
        // ShaderUpdate sits outside the try, so the test fails if it throws; only ShaderAwake must
        // throw.
        shader->ShaderUpdate();
        try {
            shader->ShaderAwake();
            ADD_FAILURE() << kind << " awoke";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "This shader cannot be used");
        }
        // The object is freed through the type's own Delete, matching the New that made it.
        type.GetValue()->Delete(object);
    }
}

TEST_F(HeadlessAssetTest, MaterialKeepsItsShaderWhenLoadingRefuses)
{
    std::unique_ptr<Material> material(static_cast<Material*>(Reflection::Access::New<Material>()));
    EXPECT_EQ(material->shaderPath, "LumoraLib/Sprite.shader");
    EXPECT_EQ(material->shaderType, "SpriteShader");
    EXPECT_EQ(material->GetShader(), nullptr);
    const std::size_t live = Reflection::LiveObjectCount();
    try {
        // A kind that refuses to awake throws, and the material's shader stays unset.
        material->LoadShader("FontShader", "LumoraLib/Font.fs");
        ADD_FAILURE() << "the material took a shader";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "This shader cannot be used");
    }
    try {
        material->LoadShader("NoSuchShader", "LumoraLib/Font.fs");
        ADD_FAILURE() << "an unregistered kind was used";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Type not found: NoSuchShader");
    }
    // Refused shader objects are not left behind (the cache gained one placeholder).
    EXPECT_EQ(Reflection::LiveObjectCount(), live + 1);
    // The no-argument form reuses the stored type and path and also throws; type, path and shader
    // are unchanged by all three failures.
    EXPECT_THROW(material->LoadShader(), std::exception);
    EXPECT_EQ(material->shaderType, "SpriteShader");
    EXPECT_EQ(material->shaderPath, "LumoraLib/Sprite.shader");
    EXPECT_EQ(material->GetShader(), nullptr);
}

TEST_F(HeadlessAssetTest, MaterialDocumentRoundTripAndCopiesOwnTheirShader)
{
    std::unique_ptr<Material> material(static_cast<Material*>(Reflection::Access::New<Material>()));
    Serialisation::Serialiser reader("<Serialiser type=\"Material\">\n<Shader type=\"FontShader\">\n</Shader>\n"
                                     "</Serialiser>");
    // The Shader element's type attribute decides which shader class the material builds.
    reader.Element("Serialiser", *material);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_EQ(material->GetShader()->GetTypeName(), "FontShader");
    // The copy builds a shader of its own of the same type, so the two materials never share one
    // object.
    Material copy(*material);
    ASSERT_NE(copy.GetShader(), nullptr);
    EXPECT_NE(copy.GetShader(), material->GetShader());
    EXPECT_EQ(copy.GetShader()->GetTypeName(), "FontShader");
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", copy);
    // Writing the copy gives back the document that was read.
    EXPECT_EQ(writer.GetText(), "<Serialiser type=\"Material\">\n<Shader type=\"FontShader\">\n</Shader>\n"
                                "</Serialiser>");
}
