/*
 * Compiles GLSL text into programs and sets their uniforms, and holds the shader sources the GL
 * renderer draws with. Build compiles and links two stages into one program. Use then makes it
 * current, and the Set overloads write values to it through locations remembered by name. The lit
 * fragment source is first passed through LitVariantSource, which puts #define switches in front
 * of its body, so one text yields many programs. A GL context must be current for everything here
 * except LitVariantSource, including destruction of an object that still holds a program.
 */
#include "render/backend/GlProgram.h"

#include "core/Log.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>
#include <vector>

namespace Engine::Render
{
namespace
{
// Returns 0 on failure, a name GL never gives to a shader, so Build can test the result directly.
// The failed shader object is deleted here, after its log has been read.
GLuint Compile(GLenum stage, const char* source, const std::string& name)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char is allocated, so log.data() is a terminated string even when
        // the driver reports a log length of 0.
        std::vector<char> log(std::max(1, length));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        Log::Error("[render] shader '" + name + "' does not compile: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

GlProgram::~GlProgram()
{
    Release();
}

// Leaves the object as if newly constructed, so it can be called twice and the destructor then
// does nothing. The locations go with the program, because another program may number the same
// names differently.
void GlProgram::Release()
{
    if (m_Program)
        glDeleteProgram(m_Program);
    m_Program = 0;
    m_Locations.clear();
}

// Expects an object that holds no program, since neither m_Program nor the cached locations are
// reset here. When linking fails, m_Program keeps the unusable program, so id() is not 0 until
// Release is called.
bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!vs || !fs)
        return false;
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    // Locations take effect at link time, so they are bound before glLinkProgram. The numbers
    // match the vertex arrays set up in GlRenderer: 0 position, 1 normal, 2 uv, 3 colour. A name
    // the shader does not declare is ignored.
    glBindAttribLocation(m_Program, 0, "aPosition");
    glBindAttribLocation(m_Program, 1, "aNormal");
    glBindAttribLocation(m_Program, 2, "aUv");
    glBindAttribLocation(m_Program, 3, "aColor");
    glLinkProgram(m_Program);
    // The shaders are still attached, so GL only marks them for deletion and frees them together
    // with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(m_Program, sizeof log, nullptr, log);
        Log::Error("[render] shader '" + name + "' does not link: " + log);
        return false;
    }
    return true;
}

void GlProgram::Use() const
{
    glUseProgram(m_Program);
}

// Asks the driver once per name and answers from the map afterwards. A result of -1, for a uniform
// the program does not use, is cached too. glUniform calls ignore location -1, so setting a light
// uniform on an unlit variant does nothing, and so does a misspelt name.
int GlProgram::Location(const char* name)
{
    auto it = m_Locations.find(name);
    if (it != m_Locations.end())
        return it->second;
    int location = glGetUniformLocation(m_Program, name);
    m_Locations.emplace(name, location);
    return location;
}

// glUniform writes to the program currently in use, while Location looks in this one, so Use must
// have been called before any Set overload. This overload also serves samplers, whose value is a
// texture unit number.
void GlProgram::Set(const char* n, int v)
{
    glUniform1i(Location(n), v);
}
void GlProgram::Set(const char* n, float v)
{
    glUniform1f(Location(n), v);
}
void GlProgram::Set(const char* n, const glm::vec2& v)
{
    glUniform2fv(Location(n), 1, glm::value_ptr(v));
}
void GlProgram::Set(const char* n, const glm::vec3& v)
{
    glUniform3fv(Location(n), 1, glm::value_ptr(v));
}
void GlProgram::Set(const char* n, const glm::vec4& v)
{
    glUniform4fv(Location(n), 1, glm::value_ptr(v));
}
// GL_FALSE means no transposing: glm stores matrices column by column, as GL expects them.
void GlProgram::Set(const char* n, const glm::mat3& v)
{
    glUniformMatrix3fv(Location(n), 1, GL_FALSE, glm::value_ptr(v));
}
void GlProgram::Set(const char* n, const glm::mat4& v)
{
    glUniformMatrix4fv(Location(n), 1, GL_FALSE, glm::value_ptr(v));
}

namespace Shaders
{
// Shared by the lit variants. The world position is computed once and used for the local lights,
// the light-space position and the clip position. Normals go through their own matrix, so that
// uneven scaling can keep them perpendicular to the surface, and are normalized because that
// matrix may change their length.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLightSpace;
void main()
{
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(uNormalMatrix * aNormal);
    vUv = aUv;
    vLightSpace = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Compiled in variants (see LitVariantSource): under a software renderer a branch on a uniform
// still costs its work, so what a picture does not use is left out of its program: the texture of
// an untextured surface, the shadow, and the local lights beyond those in the scene.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLightSpace;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uAmbient;
uniform vec3 uLightDirection; // the way the light travels
uniform vec3 uLightColor;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uLocalPosition[4];
uniform vec3 uLocalColor[4];
uniform float uLocalRange[4];
uniform vec3 uLocalDirection[4];
uniform float uLocalCosOuter[4]; // -2 for point lights
out vec4 fragColor;

#if SHADOW
float Shadow(vec3 n, vec3 l)
{
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0)
        return 1.0;
    float bias = max(0.002 * (1.0 - dot(n, l)), 0.0006);
    // Four hardware-compared, bilinearly filtered taps: a soft edge for little cost.
    vec2 o = uShadowTexel * 0.75;
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z - bias));
    lit += texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z - bias));
    return mix(1.0, lit * 0.25, uShadowStrength);
}
#endif

void main()
{
#if TEXTURED
    vec4 base = uColor * texture(uMainTex, vUv);
#else
    vec4 base = uColor;
#endif
#if UNLIT
    fragColor = base;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing)
        n = -n;
    vec3 l = -normalize(uLightDirection);
    float diffuse = max(dot(n, l), 0.0);
#if SHADOW
    float shadow = diffuse > 0.0 ? Shadow(n, l) : 1.0;
#else
    float shadow = 1.0;
#endif
    vec3 light = uAmbient + uLightColor * diffuse * shadow;
#if LOCAL_LIGHTS > 0
    for (int i = 0; i < LOCAL_LIGHTS; ++i)
    {
        vec3 toLight = uLocalPosition[i] - vWorld;
        float d = length(toLight);
        // Out of range it adds nothing, and a block of pixels all out of range skips the rest.
        if (d >= uLocalRange[i])
            continue;
        vec3 dir = toLight / max(d, 1e-4);
        float fall = 1.0 - d / uLocalRange[i];
        float k = fall * fall * max(dot(n, dir), 0.0);
        if (uLocalCosOuter[i] > -1.5)
            k *= smoothstep(uLocalCosOuter[i], uLocalCosOuter[i] + 0.05, dot(-dir, uLocalDirection[i]));
        light += uLocalColor[i] * k;
    }
#endif
    fragColor = vec4(base.rgb * light, base.a);
#endif
}
)";

// The switches are written as 0 or 1 instead of being left undefined, because the shader tests
// them with #if. A textured surface with a shadow and two local lights gets UNLIT 0, TEXTURED 1,
// SHADOW 1 and LOCAL_LIGHTS 2. localLights must not exceed 4, the size of the uniform arrays the
// loop indexes.
std::string LitVariantSource(const char* source, const LitFeatures& features)
{
    std::string_view text = source;
    // GLSL wants #version before anything else, so the defines go in after the first line. With no
    // newline in the source, npos + 1 wraps to 0 and they go at the very front.
    size_t body = text.find('\n') + 1; // after #version
    std::string out(text.substr(0, body));
    out += "#define UNLIT " + std::to_string(features.unlit ? 1 : 0) + "\n";
    out += "#define TEXTURED " + std::to_string(features.textured ? 1 : 0) + "\n";
    out += "#define SHADOW " + std::to_string(features.shadow ? 1 : 0) + "\n";
    out += "#define LOCAL_LIGHTS " + std::to_string(features.localLights) + "\n";
    out += text.substr(body);
    return out;
}

// Needs positions only, and transforms them with the same light matrix the lit vertex shader uses,
// so that stored and compared depths agree.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// Writes no colour: the shadow framebuffer has no colour attachment, and the depth is stored by
// the fixed depth test.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Back faces pushed out along their normals by a width in pixels.
const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform float uWidth;
uniform vec2 uViewportSize;
void main()
{
    vec4 clip = uViewProjection * uModel * vec4(aPosition, 1.0);
    vec3 worldNormal = normalize(uNormalMatrix * aNormal);
    vec2 clipNormal = (uViewProjection * vec4(worldNormal, 0.0)).xy;
    if (dot(clipNormal, clipNormal) > 1e-10)
        clip.xy += normalize(clipNormal) * uWidth * 2.0 / uViewportSize * clip.w;
    gl_Position = clip;
}
)";

// One flat colour, untouched by lights or shadow. Its alpha is passed on for blending.
const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Camera-facing particles and trails, built on the CPU in world space.
const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// The colour is the product of vertex colour, tint and texture: vertex alpha 0.5 with tint alpha
// 0.5 on a white texture gives 0.25. For the disc, uv 0..1 is mapped to -1..1, so the length is
// the distance from the sprite's centre. Fragments with almost no alpha are dropped before they
// reach blending.
const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform vec4 uTint;
uniform int uSoftDisc;
out vec4 fragColor;
void main()
{
    vec4 c = vColor * uTint * texture(uMainTex, vUv);
    if (uSoftDisc == 1)
        c.a *= smoothstep(1.0, 0.55, length(vUv * 2.0 - 1.0));
    if (c.a <= 0.002)
        discard;
    fragColor = c;
}
)";
} // namespace Shaders
} // namespace Engine::Render
