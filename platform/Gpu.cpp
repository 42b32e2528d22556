/*
 * Draws a frame of textured quads through an OpenGL 3.3 core context that SDL makes for a window.
 * Create must succeed first, then CreateShaders and CreateBuffers; Destroy undoes all three and
 * leaves the device ready for another Create. A frame runs from Clear, which picks the window or
 * an offscreen target of fixed size, through vertex, blend and texture changes and draws, to
 * Present, which copies the target if needed and swaps. The GL entry points and the simulated loss
 * are shared by the whole process, while handles and cached bindings belong to the device.
 */
#include "platform/Gpu.h"

#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// GL entry points, fetched from the context when the device is created.
struct GlFunctions {
// One list drives both the pointer fields and their loading, so an entry point added here gets
// declared and fetched together. The second argument is the GL name without its gl prefix, because
// the loader pastes that on: GetString is looked up as glGetString.
#define TAMSI_GL_FUNCS(X)                                          \
  X(PFNGLGETSTRINGPROC, GetString)                                 \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                             \
  X(PFNGLGETERRORPROC, GetError)                                   \
  X(PFNGLVIEWPORTPROC, Viewport)                                   \
  X(PFNGLCLEARCOLORPROC, ClearColor)                               \
  X(PFNGLCLEARPROC, Clear)                                         \
  X(PFNGLENABLEPROC, Enable)                                       \
  X(PFNGLDISABLEPROC, Disable)                                     \
  X(PFNGLFINISHPROC, Finish)                                       \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                 \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)         \
  X(PFNGLBLENDCOLORPROC, BlendColor)                               \
  X(PFNGLCOLORMASKPROC, ColorMask)                                 \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                     \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                     \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)     \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)       \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)               \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                   \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)             \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)             \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                     \
  X(PFNGLREADPIXELSPROC, ReadPixels)                               \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                               \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                             \
  X(PFNGLCREATESHADERPROC, CreateShader)                           \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                           \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                         \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                             \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                   \
  X(PFNGLDELETESHADERPROC, DeleteShader)                           \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                         \
  X(PFNGLATTACHSHADERPROC, AttachShader)                           \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)               \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                             \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                           \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                 \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                         \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                               \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)               \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                 \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                     \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                     \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)               \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                               \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                               \
  X(PFNGLBUFFERDATAPROC, BufferData)                               \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                         \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)             \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)     \
  X(PFNGLGENTEXTURESPROC, GenTextures)                             \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                             \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                               \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                       \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                         \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                             \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                             \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                 \
  X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                 \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                       \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)
#define TAMSI_GL_FIELD(type, name) type name = nullptr;
  TAMSI_GL_FUNCS(TAMSI_GL_FIELD)
  // Optional: context reset notification (GL 4.5 or the robustness extension).
  PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;

  // Needs a current context, since the addresses come from its driver. It goes on after a missing
  // name, so every pointer is set to what was found, and returns false if any listed one is null.
  // The optional reset query does not affect the result.
  bool Load() {
    bool ok = true;
#define TAMSI_GL_LOAD(type, name)                                             \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));           \
  if (!name) ok = false;
    TAMSI_GL_FUNCS(TAMSI_GL_LOAD)
    GetGraphicsResetStatus =
        reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(SDL_GL_GetProcAddress("glGetGraphicsResetStatus"));
    // The core name is tried first and the extension's name second; if both are missing the
    // pointer stays null, and Status tests for that.
    if (!GetGraphicsResetStatus)
      GetGraphicsResetStatus =
          reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(SDL_GL_GetProcAddress("glGetGraphicsResetStatusARB"));
    return ok;
  }
};

// Filled in again by each Create, as entry points may depend on the context they were fetched
// from.
GlFunctions gl;
bool g_gl_loaded = false;  // every entry point of the list was found
// Read by Status alone, so drawing carries on as usual while a loss is being simulated.
GpuStatus g_simulated_loss = GpuStatus::Ok;

// The blend states: source and destination colour factors.
struct BlendFactors {
  GLenum src, dst;
};
// The index is the state number given to SetBlendState, whose range check of 0 to 5 must match the
// size of this table. GL_CONSTANT_COLOR stands for the factor set with the state: in state 1 a
// factor of 0.25 gives a quarter of the source plus three quarters of what is already there. State
// 2 ignores the old picture and state 0 ignores the factor.
constexpr BlendFactors kBlendStates[6] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR},
    {GL_CONSTANT_COLOR, GL_ZERO},
    {GL_SRC_ALPHA, GL_DST_COLOR},
    {GL_CONSTANT_COLOR, GL_DST_COLOR},
    {GL_ONE_MINUS_CONSTANT_COLOR, GL_DST_COLOR},
};

// Prints the compiler's or linker's log of a failed build.
void PrintBuildLog(PFNGLGETSHADERINFOLOGPROC get_log, GLuint object, const char* what) {
  // The buffer is zeroed and one byte is held back, so the text is terminated even if the driver
  // writes nothing.
  char log[1024] = {};
  get_log(object, sizeof log - 1, nullptr, log);
  std::fprintf(stderr, "Error : shader %s failed.\n%s\n", what, log);
}

// Returns 0 on failure, which is never the name of a real shader. The caller owns the result and
// must delete it.
GLuint BuildShader(GLenum kind, const std::vector<std::uint8_t>& text) {
  GLuint sh = gl.CreateShader(kind);
  const GLchar* src = reinterpret_cast<const GLchar*>(text.data());
  // The length is passed explicitly because the bytes of the vector need not end in a zero.
  GLint len = static_cast<GLint>(text.size());
  gl.ShaderSource(sh, 1, &src, &len);
  gl.CompileShader(sh);
  GLint ok = 0;
  gl.GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    PrintBuildLog(gl.GetShaderInfoLog, sh, "compile");
    gl.DeleteShader(sh);
    return 0;
  }
  return sh;
}

}  // namespace

void LimitRasteriserThreads() {
  // The driver's own number, one per processor, is then no more than that.
  if (SDL_GetCPUCount() <= kRasteriserThreads) return;
  // The last argument keeps a value already present in the environment. Mesa's software rasteriser
  // reads the variable as it starts up, so this has to run before the first context is created.
  setenv("LP_NUM_THREADS", std::to_string(kRasteriserThreads).c_str(), 0);
}

void GpuDevice::SimulateLossForTests(GpuStatus status) { g_simulated_loss = status; }

// Returns 1 or one of the kGpu error codes. A failure after the context exists goes through
// Destroy, so nothing half built remains. Since it begins with Destroy, shaders, buffers and
// textures have to be made again after every call.
int GpuDevice::Create(SDL_Window* window) {
  Destroy();
  if (!window) return kGpuNoWindow;
  // A loss simulated on the previous device must not make the new one look lost.
  g_simulated_loss = GpuStatus::Ok;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Ask for reset notification so a lost device can be told; drivers that
  // cannot give it still give a plain context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  // Only the first attempt asks for reset notification, so its success decides whether Status may
  // rely on the reset query.
  robust_ = ctx != nullptr;
  if (!ctx) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    ctx = SDL_GL_CreateContext(window);
  }
  // SDL keeps these attributes for the whole process, so they are put back to plain values for
  // whichever context is created next.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
  if (!ctx) {
    std::fprintf(stderr, "Error : no OpenGL 3.3 core context: %s\n", SDL_GetError());
    return kGpuNoContext;
  }
  // Stored before the entry points are loaded, because Destroy does nothing without a context and
  // could not clean up after a failed load.
  context_ = ctx;
  window_ = window;
  g_gl_loaded = gl.Load();
  if (!g_gl_loaded) {
    Destroy();
    return kGpuNoFunctions;
  }

  // The render target keeps the size the window has now; nothing resizes it.
  SDL_GL_GetDrawableSize(window, &width_, &height_);
  // A window without any drawable area still gets a target of one pixel, as storage of size zero
  // would leave the framebuffer incomplete.
  if (width_ < 1) width_ = 1;
  if (height_ < 1) height_ = 1;
  gl.GenRenderbuffers(1, &colour_rb_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, colour_rb_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  gl.GenFramebuffers(1, &fbo_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_rb_);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Destroy();
    return kGpuNoTarget;
  }
  // One viewport serves both destinations: the window is drawn into directly only while it has
  // exactly this size.
  gl.Viewport(0, 0, width_, height_);

  // The window's own buffer takes the frame directly only when it holds
  // the same 8-bit colour channels as the target, so blending comes out the
  // same to the bit.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint draw_buffer = GL_BACK;
  gl.GetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
  window_draw_buffer_ = static_cast<std::uint32_t>(draw_buffer);
  // For the window's own framebuffer the attachment query takes the name of a single buffer, such
  // as GL_BACK_LEFT, rather than GL_BACK.
  const GLenum attachment = draw_buffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT;
  GLint bits[3] = {0, 0, 0}, kind = GL_NONE;
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &bits[0]);
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &bits[1]);
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &bits[2]);
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &kind);
  window_format_ok_ = bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && kind == GL_UNSIGNED_NORMALIZED;
  // The queries above may raise errors on some drivers. They are dropped here so that they do not
  // count against the setup below; the sizes then stay 0, window_format_ok_ is false and frames
  // take the copying path. The loop is bounded because a lost context may report errors without
  // end.
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);

  // Rasteriser: no culling, no scissor, no depth clipping. There is no depth
  // buffer, so depth testing stays off. GL's alpha-to-coverage does nothing
  // on a target of one sample; the pixel shader drops texels under half
  // alpha instead, as the game's blend states expect.
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_MULTISAMPLE);
  gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  gl.Enable(GL_DEPTH_CLAMP);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Point sampling, wrapping in every direction, all levels allowed.
  gl.GenSamplers(1, &sampler_);
  // The sampler object overrides the filter and wrap settings of whatever texture is bound to unit
  // 0, which is why CreateTexture sets none of its own.
  gl.SamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_WRAP_R, GL_REPEAT);
  gl.SamplerParameteri(sampler_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  gl.SamplerParameterf(sampler_, GL_TEXTURE_MIN_LOD, 0.0f);
  gl.SamplerParameterf(sampler_, GL_TEXTURE_MAX_LOD, FLT_MAX);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindSampler(0, sampler_);

  // An empty slot samples as all zero.
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  null_texture_ = CreateTexture(GpuFormat::R8G8B8A8, 1, 1, zero);
  // Handle 0 selects null_texture_, so that texture has to exist before this call.
  BindTexture(0);

  gl.Enable(GL_BLEND);
  const float none[4] = {0, 0, 0, 0};
  SetBlendState(0, none);
  if (gl.GetError() != GL_NO_ERROR) {
    Destroy();
    return kGpuNoTarget;
  }
  return 1;
}

// Does nothing without a context, so it may be called repeatedly or on a device that was never
// created. The direct_allowed_ and capture_ settings are not reset and carry over to the next
// Create. Textures handed out by CreateTexture are not tracked here, and their handles must not be
// used with a later context.
void GpuDevice::Destroy() {
  if (!context_) return;
  // GL deletes objects in whichever context is current, and that may be another one by now.
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // If loading failed, some of these pointers may be null; deleting the context is then all there
  // is to do.
  if (g_gl_loaded) {
    if (program_) gl.DeleteProgram(program_);
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
    GLuint bufs[3] = {vbo_, strip_ibo_, list_ibo_};
    // GL skips zero names, so this also works when CreateBuffers was never called.
    gl.DeleteBuffers(3, bufs);
    if (null_texture_) gl.DeleteTextures(1, &null_texture_);
    if (sampler_) gl.DeleteSamplers(1, &sampler_);
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (colour_rb_) gl.DeleteRenderbuffers(1, &colour_rb_);
  }
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
  window_ = nullptr;
  width_ = height_ = 0;
  // The other methods test these handles for zero, which turns calls made before the next setup
  // into no-ops.
  fbo_ = colour_rb_ = program_ = vao_ = vbo_ = strip_ibo_ = list_ibo_ = bound_ibo_ = 0;
  list_indices_.reset();
  list_quads_ = 0;
  null_texture_ = sampler_ = 0;
  vbo_bytes_ = 0;
  direct_ = false;
  window_format_ok_ = false;
  captured_ = false;
  capture_rows_.clear();
  capture_rows_.shrink_to_fit();
  // Matches neither 0 nor 1, so the first Present on a new context sets the swap interval whatever
  // vsync is.
  swap_interval_ = -1;
  draw_calls_ = 0;
  robust_ = false;
}

// Builds the new program completely before touching the current one, so a failed compile or link
// leaves the old program in use.
int GpuDevice::CreateShaders(const std::vector<std::uint8_t>& vs, const std::vector<std::uint8_t>& ps) {
  if (!context_) return kGpuNoContext;
  GLuint v = BuildShader(GL_VERTEX_SHADER, vs);
  if (!v) return kGpuShaderFailed;
  GLuint f = BuildShader(GL_FRAGMENT_SHADER, ps);
  if (!f) {
    gl.DeleteShader(v);
    return kGpuShaderFailed;
  }
  GLuint prog = gl.CreateProgram();
  gl.AttachShader(prog, v);
  gl.AttachShader(prog, f);
  // Locations take effect only at link time, so they are bound before LinkProgram. The numbers 0,
  // 1 and 2 must agree with the attribute pointers in CreateBuffers.
  gl.BindAttribLocation(prog, 0, "POSITION");
  gl.BindAttribLocation(prog, 1, "COLOR");
  gl.BindAttribLocation(prog, 2, "TEXCOORD");
  gl.LinkProgram(prog);
  // Attached shaders are only marked for deletion here; GL keeps them until the program itself
  // goes.
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    PrintBuildLog(gl.GetProgramInfoLog, prog, "link");
    gl.DeleteProgram(prog);
    return kGpuShaderFailed;
  }
  if (program_) gl.DeleteProgram(program_);
  program_ = prog;
  gl.UseProgram(program_);
  // The location is -1 when the linker found the sampler unused, which is not an error. Uniform1i
  // acts on the program in use, so UseProgram comes first. Unit 0 is where BindTexture puts its
  // textures.
  GLint loc = gl.GetUniformLocation(program_, "Texture0");
  if (loc >= 0) gl.Uniform1i(loc, 0);
  return 1;
}

// Sizes everything from vertex_count, four vertices to a quad: 8 vertices give 2 quads, 8 strip
// indices and room for 12 list indices. These sizes are the upper limits that UpdateVertices and
// SetQuadList later clamp to.
int GpuDevice::CreateBuffers(const float* vertices, std::size_t vertex_count, const std::uint32_t* strip_indices) {
  if (!context_) return kGpuNoContext;
  std::size_t quads = vertex_count / 4;
  gl.GenVertexArrays(1, &vao_);
  gl.BindVertexArray(vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  vbo_bytes_ = vertex_count * kGpuVertexFloats * sizeof(float);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbo_bytes_), vertices, GL_STREAM_DRAW);
  const GLsizei stride = static_cast<GLsizei>(kGpuVertexFloats * sizeof(float));
  // Each vertex holds three floats of position, four of colour from byte 12 and two of texture
  // coordinates from byte 28. The calls record the buffer bound at this moment in the vertex
  // array, so vbo_ must already be bound.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
  for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);

  gl.GenBuffers(1, &strip_ibo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, strip_ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_count * sizeof(std::uint32_t)),
                strip_indices, GL_STATIC_DRAW);
  // The list of each frame's quads, rewritten in place every frame.
  // Left unwritten here: a frame touches only the part its quads need.
  list_quads_ = quads;
  list_indices_.reset(new std::uint32_t[quads * 6]);
  gl.GenBuffers(1, &list_ibo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, list_ibo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * 6 * sizeof(std::uint32_t)), nullptr,
                GL_STREAM_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, strip_ibo_);
  // bound_ibo_ mirrors the vertex array's index buffer binding and lets the draw methods skip
  // needless binds. Any code that binds another index buffer must update it too, or a draw would
  // read the wrong indices.
  bound_ibo_ = strip_ibo_;
  return gl.GetError() == GL_NO_ERROR ? 1 : kGpuBufferFailed;
}

void GpuDevice::UpdateVertices(const float* vertices, std::size_t vertex_count) {
  if (!context_ || !vbo_) return;
  std::size_t bytes = vertex_count * kGpuVertexFloats * sizeof(float);
  // Vertices beyond the store's capacity are dropped, as the store never grows.
  if (bytes > vbo_bytes_) bytes = vbo_bytes_;
  if (bytes == 0) return;
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The store keeps its size from creation and only the corners queued are
  // written into it, in place. Orphaning the whole store each frame costs
  // the software driver a fresh 2 MB allocation and its page faults; a ring
  // of stores measured no faster than this, at three times the memory.
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
}

// Returns 0 when there is no context, a side is below 1 or the driver refuses the texture. The
// caller owns the handle and gives it back through ReleaseTexture. The new texture is left bound,
// so BindTexture must be called before drawing with another one.
std::uint32_t GpuDevice::CreateTexture(GpuFormat format, int width, int height, const void* texels) {
  if (!context_ || width < 1 || height < 1) return 0;
  GLuint tex = 0;
  gl.GenTextures(1, &tex);
  if (!tex) return 0;
  gl.BindTexture(GL_TEXTURE_2D, tex);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Only level 0 is ever uploaded, so the texture is declared to have no others.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Rows are packed without padding. With GL's default alignment of 4, a 16-bit texture 3 texels
  // wide would be read as 8 bytes a row instead of 6.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Drop stale errors (bounded: a lost context may report one forever).
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  // The other format has 16-bit texels with blue in the low five bits and the top bit as alpha, so
  // a texel with that bit clear gets alpha 0.
  if (format == GpuFormat::R8G8B8A8)
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  else
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB5_A1, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, texels);
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteTextures(1, &tex);
    return 0;
  }
  return tex;
}

// GL falls back to no texture if the deleted one was bound, not to null_texture_, so BindTexture
// is due before the next draw.
void GpuDevice::ReleaseTexture(std::uint32_t handle) {
  if (context_ && handle) gl.DeleteTextures(1, &handle);
}

void GpuDevice::BindTexture(std::uint32_t handle) {
  if (!context_) return;
  gl.BindTexture(GL_TEXTURE_2D, handle ? handle : null_texture_);
}

// A state outside 0 to 5 leaves the current blending as it was. The factor must point to four
// floats even for states that do not use it.
void GpuDevice::SetBlendState(int state, const float factor[4]) {
  if (!context_ || state < 0 || state > 5) return;
  gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  // Only colour is blended. Alpha uses one and zero, so the target takes over the source's alpha
  // unchanged.
  gl.BlendFuncSeparate(kBlendStates[state].src, kBlendStates[state].dst, GL_ONE, GL_ZERO);
  gl.BlendColor(factor[0], factor[1], factor[2], factor[3]);
}

bool GpuDevice::WindowMatchesTarget() const {
  if (!window_ || !window_format_ok_ || !direct_allowed_) return false;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  return dw == width_ && dh == height_;
}

// Starts a frame and fixes its destination: Present uses the direct_ chosen here to decide whether
// a copy is needed. It also selects the program and vertex array that the draws rely on.
void GpuDevice::Clear(float r, float g, float b, float a) {
  if (!context_) return;
  draw_calls_ = 0;
  // While the window is as large as the target, the frame is drawn straight
  // into it: the copy would move every pixel unchanged.
  direct_ = WindowMatchesTarget();
  gl.BindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
  gl.ClearColor(r, g, b, a);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.UseProgram(program_);
  gl.BindVertexArray(vao_);
}

// Draws one quad from four consecutive strip indices. The parameter counts indices, not quads or
// bytes: 8 starts at byte 32, the third quad.
void GpuDevice::DrawStrip(std::uint32_t first_index) {
  if (!context_ || !program_) return;
  if (bound_ibo_ != strip_ibo_) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, strip_ibo_);
    bound_ibo_ = strip_ibo_;
  }
  gl.DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT,
                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(first_index) * sizeof(std::uint32_t)));
  ++draw_calls_;
}

// Loads the quads for the DrawListedQuads calls that follow, in the order given. Each call
// overwrites the list from its start, so draws from the previous list must be issued first.
// Entries past the capacity set by CreateBuffers are dropped.
void GpuDevice::SetQuadList(const std::uint32_t* quads, std::size_t count) {
  if (!context_ || !list_ibo_) return;
  count = std::min(count, list_quads_);
  if (count == 0) return;
  // Batched draws use the same two triangles of every strip, (0, 1, 2) and
  // (2, 1, 3), so they cover exactly the pixels the strip does.
  std::uint32_t* t = list_indices_.get();
  for (std::size_t k = 0; k < count; ++k, t += 6) {
    // The entry is a quad number and becomes its first vertex: quad 3 gives 12, hence the
    // triangles (12, 13, 14) and (14, 13, 15).
    const std::uint32_t b = quads[k] * 4;
    t[0] = b; t[1] = b + 1; t[2] = b + 2;
    t[3] = b + 2; t[4] = b + 1; t[5] = b + 3;
  }
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, list_ibo_);
  bound_ibo_ = list_ibo_;
  gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * 6 * sizeof(std::uint32_t)),
                   list_indices_.get());
}

// Both parameters count entries of the list last given to SetQuadList, not vertex quads. With
// first 2 and count 3 it draws 18 indices starting at byte 48, all in one call with the current
// texture and blend state.
void GpuDevice::DrawListedQuads(std::uint32_t first, std::uint32_t count) {
  if (!context_ || !program_ || !list_ibo_ || count == 0) return;
  if (bound_ibo_ != list_ibo_) {
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, list_ibo_);
    bound_ibo_ = list_ibo_;
  }
  gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * 6 * sizeof(std::uint32_t)));
  ++draw_calls_;
}

// Finishes the frame in a fixed order: copy to the window, optional capture, swap, then the
// device's status for the caller to act on.
GpuStatus GpuDevice::Present(bool vsync) {
  if (!context_) return GpuStatus::Removed;
  int interval = vsync ? 1 : 0;
  if (interval != swap_interval_) {
    // Drivers without swap control (the offscreen one) refuse; frames are
    // then paced by the main loop alone.
    SDL_GL_SetSwapInterval(interval);
    swap_interval_ = interval;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (!direct_) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At equal sizes the copy moves pixels one to one; otherwise the picture is stretched to the
    // whole window with smoothing, without keeping its proportions.
    gl.BlitFramebuffer(0, 0, width_, height_, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                       (dw == width_ && dh == height_) ? GL_NEAREST : GL_LINEAR);
  }
  // The window's picture as it is about to be shown, for a read-back.
  captured_ = false;
  // Done before the swap, after which the contents of the back buffer are no longer guaranteed.
  // ReadRows reads exactly the target's size, so a window of another size is not captured and
  // ReadFrame falls back to the target.
  if (capture_ && dw == width_ && dh == height_) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.ReadBuffer(window_draw_buffer_);
    ReadRows(capture_rows_);
    captured_ = true;
  }
  SDL_GL_SwapWindow(window_);
  // The copy and the capture leave the read and draw bindings apart, so both are set back to the
  // frame's destination.
  gl.BindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
  return Status();
}

// Blocks until the driver has carried out all commands issued so far.
void GpuDevice::Finish() {
  if (context_) gl.Finish();
}

// A simulated loss takes precedence over the real state. Without reset notification any existing
// context counts as Ok, so a real loss is then not seen here.
GpuStatus GpuDevice::Status() const {
  if (!context_) return GpuStatus::Removed;
  if (g_simulated_loss != GpuStatus::Ok) return g_simulated_loss;
  if (robust_ && gl.GetGraphicsResetStatus) {
    switch (gl.GetGraphicsResetStatus()) {
      case GL_NO_ERROR: return GpuStatus::Ok;
      case GL_GUILTY_CONTEXT_RESET: return GpuStatus::Hung;
      case GL_INNOCENT_CONTEXT_RESET: return GpuStatus::Reset;
      default: return GpuStatus::Removed;
    }
  }
  return GpuStatus::Ok;
}

// Reads whichever framebuffer and read buffer the caller has selected, bottom row first. Each
// pixel comes out as 0xAARRGGBB, so opaque red is 0xFFFF0000.
void GpuDevice::ReadRows(std::vector<std::uint32_t>& rows) const {
  rows.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
}

// Delivers the frame top row first at the target's size, or returns false and leaves out untouched
// without a context. A capture stays valid until the next Present, so a call made while a new
// frame is being drawn still gets the one last shown.
bool GpuDevice::ReadFrame(std::vector<std::uint32_t>& out) const {
  if (!context_) return false;
  std::size_t w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
  std::vector<std::uint32_t> read;
  const std::vector<std::uint32_t>* rows = &capture_rows_;
  if (!captured_) {
    // Without a capture: the target, or the window's own buffer when the
    // frame went straight there (drivers keep it after the swap as a rule).
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
    if (direct_) gl.ReadBuffer(window_draw_buffer_);
    ReadRows(read);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
    rows = &read;
  }
  // The copy below reverses the row order: with a height of 480, output row 0 comes from row 479
  // as read and output row 479 from row 0.
  out.resize(w * h);
  // GL counts rows from the bottom.
  for (std::size_t y = 0; y < h; ++y)
    std::memcpy(&out[y * w], &(*rows)[(h - 1 - y) * w], w * sizeof(std::uint32_t));
  return true;
}

}  // namespace platform
