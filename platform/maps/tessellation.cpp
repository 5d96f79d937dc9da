#include "platform/maps/tessellation.h"

#include <GL/glu.h>
#include <dlfcn.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

namespace fm::maps {

namespace {

using Vertex = std::array<GLdouble, 3>;

// What the callbacks share while one polygon is tessellated.
struct TessContext {
  std::deque<Vertex> vertices;  // a deque keeps the addresses GLU holds on to stable
  std::vector<Point> triangles;
  std::vector<Point> primitive;
  GLenum mode = GL_TRIANGLES;
  GLenum error = 0;
};

void emitPrimitive(TessContext& c) {
  const auto& p = c.primitive;
  switch (c.mode) {
    case GL_TRIANGLES:
      for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        c.triangles.insert(c.triangles.end(), {p[i], p[i + 1], p[i + 2]});
      break;
    case GL_TRIANGLE_FAN:
      for (std::size_t i = 1; i + 1 < p.size(); ++i)
        c.triangles.insert(c.triangles.end(), {p[0], p[i], p[i + 1]});
      break;
    case GL_TRIANGLE_STRIP:
      for (std::size_t i = 0; i + 2 < p.size(); ++i) {
        if (i % 2 == 0)
          c.triangles.insert(c.triangles.end(), {p[i], p[i + 1], p[i + 2]});
        else
          c.triangles.insert(c.triangles.end(), {p[i + 1], p[i], p[i + 2]});
      }
      break;
    default:
      break;
  }
}

extern "C" {
void tessBegin(GLenum mode, void* data) {
  auto* c = static_cast<TessContext*>(data);
  c->mode = mode;
  c->primitive.clear();
}
void tessVertex(void* vertex, void* data) {
  auto* c = static_cast<TessContext*>(data);
  const auto* v = static_cast<const GLdouble*>(vertex);
  c->primitive.push_back({v[0], v[1]});
}
void tessEnd(void* data) {
  auto* c = static_cast<TessContext*>(data);
  emitPrimitive(*c);
  c->primitive.clear();
}
// Asking for edge flags makes the tessellator hand out plain triangles only.
void tessEdgeFlag(GLboolean, void*) {}
void tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  auto* c = static_cast<TessContext*>(data);
  c->vertices.push_back({coords[0], coords[1], coords[2]});
  *out = c->vertices.back().data();
}
void tessError(GLenum error, void* data) { static_cast<TessContext*>(data)->error = error; }
}

using Callback = void (*)();

// GLU is loaded when the map first fills a polygon, not when the program starts: only the map
// uses it, and it brings OpenGL's libraries with it.
struct Glu {
  decltype(&gluNewTess) newTess = nullptr;
  decltype(&gluDeleteTess) deleteTess = nullptr;
  decltype(&gluTessCallback) tessCallback = nullptr;
  decltype(&gluTessProperty) tessProperty = nullptr;
  decltype(&gluTessNormal) tessNormal = nullptr;
  decltype(&gluTessBeginPolygon) tessBeginPolygon = nullptr;
  decltype(&gluTessBeginContour) tessBeginContour = nullptr;
  decltype(&gluTessVertex) tessVertex = nullptr;
  decltype(&gluTessEndContour) tessEndContour = nullptr;
  decltype(&gluTessEndPolygon) tessEndPolygon = nullptr;
  decltype(&gluErrorString) errorString = nullptr;
  std::string failure;  // why GLU cannot be used; empty when it can
};

template <class F>
bool bind(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

const Glu& glu() {
  static const Glu loaded = [] {
    Glu g;
    // Kept loaded for the rest of the run.
    void* library = dlopen(FM_GLU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      g.failure = std::string("GLU could not be loaded: ") + (why ? why : FM_GLU_LIBRARY);
      return g;
    }
    bool all = bind(library, "gluNewTess", g.newTess) && bind(library, "gluDeleteTess", g.deleteTess) &&
               bind(library, "gluTessCallback", g.tessCallback) &&
               bind(library, "gluTessProperty", g.tessProperty) && bind(library, "gluTessNormal", g.tessNormal) &&
               bind(library, "gluTessBeginPolygon", g.tessBeginPolygon) &&
               bind(library, "gluTessBeginContour", g.tessBeginContour) &&
               bind(library, "gluTessVertex", g.tessVertex) && bind(library, "gluTessEndContour", g.tessEndContour) &&
               bind(library, "gluTessEndPolygon", g.tessEndPolygon) && bind(library, "gluErrorString", g.errorString);
    if (!all) g.failure = std::string("GLU lacks a function of its tessellator (") + FM_GLU_LIBRARY + ")";
    return g;
  }();
  return loaded;
}

}  // namespace

Result<std::vector<Point>> tessellate(const std::vector<Ring>& rings) {
  TessContext context;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    for (const auto& p : ring) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        return Error{"tessellation", 1, "a ring holds a point that is not a finite number"};
      }
      context.vertices.push_back({p.x, p.y, 0});
    }
  }
  if (context.vertices.empty()) return std::vector<Point>{};

  const Glu& gl = glu();
  if (!gl.failure.empty()) return Error{"tessellation", 3, gl.failure};
  std::unique_ptr<GLUtesselator, void (*)(GLUtesselator*)> tess(gl.newTess(), gl.deleteTess);
  if (!tess) return Error{"tessellation", 2, "the tessellator could not be made"};
  gl.tessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&tessBegin));
  gl.tessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&tessVertex));
  gl.tessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(&tessEnd));
  gl.tessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&tessEdgeFlag));
  gl.tessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&tessCombine));
  gl.tessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&tessError));
  gl.tessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gl.tessNormal(tess.get(), 0, 0, 1);

  gl.tessBeginPolygon(tess.get(), &context);
  std::size_t next = 0;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    gl.tessBeginContour(tess.get());
    for (std::size_t i = 0; i < ring.size(); ++i, ++next) {
      GLdouble* v = context.vertices[next].data();
      gl.tessVertex(tess.get(), v, v);
    }
    gl.tessEndContour(tess.get());
  }
  gl.tessEndPolygon(tess.get());

  if (context.error != 0) {
    const auto* text = reinterpret_cast<const char*>(gl.errorString(context.error));
    return Error{"tessellation", static_cast<int>(context.error), text ? text : "tessellator error"};
  }
  return std::move(context.triangles);
}

double trianglesArea(const std::vector<Point>& t) {
  double area = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    area += std::abs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                     (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) /
            2;
  }
  return area;
}

double ringArea(const Ring& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

}  // namespace fm::maps
